// The real drive walk from "/" on this machine: it stays on the root's file system and never
// enters /proc, /sys or /dev. It walks the whole system, so it is a slow test of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/linux/files_std.h"

namespace mavu::linux_backend {
namespace {

TEST(StdFileSystemWalk, FromTheRootItStaysOnTheRootFileSystem) {
    struct stat root_st {};
    ASSERT_EQ(::stat("/", &root_st), 0);
    std::size_t entries = 0, outside = 0;
    std::string last_folder;
    StdFileSystem files;
    files.walk("/", [&](const platform::WalkEntry& e) {
        ++entries;
        if (e.folder == last_folder) return;
        last_folder = e.folder;
        struct stat st {};
        const bool kernel = e.folder.starts_with("/proc") || e.folder.starts_with("/sys") ||
                            e.folder.starts_with("/dev");
        if (kernel || (::stat(last_folder.c_str(), &st) == 0 && st.st_dev != root_st.st_dev))
            ++outside;
    });
    EXPECT_GT(entries, 0u);
    EXPECT_EQ(outside, 0u);
}

}  // namespace
}  // namespace mavu::linux_backend
