// The real drive walk (getdents64) over generated trees: order, path form, names no shell would
// like, links, unlistable folders; and the discovery worker's records over the Linux profile.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "core/discovered.h"
#include "platform/linux/files_std.h"
#include "tasks/discovery.h"
#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

struct Seen {
    std::string path;
    std::string folder_name;
    bool file;
};

std::vector<Seen> walk_all(const std::string& root) {
    std::vector<Seen> seen;
    StdFileSystem files;
    files.walk(root, [&](const platform::WalkEntry& e) {
        std::string path(e.folder);
        if (path != "/") path += '/';
        path += e.name;
        seen.push_back({path, std::string(e.folder_name), e.is_file()});
    });
    return seen;
}

long position(const std::vector<Seen>& seen, const fs::path& p) {
    return std::find_if(seen.begin(), seen.end(),
                        [&](const Seen& s) { return s.path == p.string(); }) -
           seen.begin();
}

TEST(StdFileSystemWalk, VisitsEveryFileOfAGeneratedTreeOnceFoldersBeforeTheirSubfolders) {
    testing::TempDir root;
    const auto& r = root.path();
    // Thousands of folders, three levels, and names with blanks, quotes, a line break, shell
    // characters and bytes that are not UTF-8.
    const std::vector<std::string> odd = {"a b.mp3", "it's \"x\".mp3", "new\nline.mp3",
                                          "$(rm -rf ~); & `x`.mp3", "bad\xff\xfe.mp3"};
    std::size_t expected_files = 0;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const fs::path folder = r / ("d" + std::to_string(a)) / ("e " + std::to_string(b)) /
                                        ("f'" + std::to_string(c));
                fs::create_directories(folder);
                write_file(folder / odd[(a + b + c) % odd.size()], "");
                ++expected_files;
            }
    for (const auto& name : odd) {
        write_file(r / name, "");
        ++expected_files;
    }
    fs::create_symlink(r / "d0", r / "link-to-folder.mp3");
    fs::create_symlink(r / odd[0], r / "link-to-file.mp3");
    fs::create_directories(r / "locked" / "inner");
    write_file(r / "locked" / "inner" / "hidden.mp3", "");
    ::chmod((r / "locked").c_str(), 0);

    const auto seen = walk_all(r.string());
    ::chmod((r / "locked").c_str(), 0755);

    // Each real file once, plus the two links, which the walk reports without following.
    std::size_t files = 0;
    for (const auto& s : seen) files += s.file;
    const bool root_user = ::geteuid() == 0;
    EXPECT_EQ(files, expected_files + 1 + (root_user ? 1 : 0));
    EXPECT_EQ(seen.size(), expected_files + 2 + (root_user ? 1 : 0));
    // The root's own files (five names and two links) come before any of its subfolders'.
    for (const auto& name : odd) EXPECT_LT(position(seen, r / name), 5 + 2);
    EXPECT_FALSE(seen[position(seen, r / "link-to-folder.mp3")].file);
    EXPECT_TRUE(seen[position(seen, r / "link-to-file.mp3")].file);
    if (!root_user) {
        EXPECT_EQ(position(seen, r / "locked" / "inner" / "hidden.mp3"), long(seen.size()));
    }

    // Top-down: everything under one folder is met before the folder's next sibling starts, and
    // each entry names its own folder.
    std::map<std::string, std::size_t> first_seen;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const fs::path p = seen[i].path;
        EXPECT_EQ(seen[i].folder_name, p.parent_path().filename().string());
        const auto rel = p.lexically_relative(r);
        if (std::distance(rel.begin(), rel.end()) > 1)
            first_seen.try_emplace(rel.begin()->string(), i);
    }
    std::vector<std::size_t> starts;
    for (const auto& [name, at] : first_seen) starts.push_back(at);
    std::sort(starts.begin(), starts.end());
    EXPECT_GE(starts.size(), 20u);
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const std::string top =
            fs::path(seen[starts[k]].path).lexically_relative(r).begin()->string();
        for (std::size_t i = starts[k]; i < starts[k + 1]; ++i)
            EXPECT_EQ(fs::path(seen[i].path).lexically_relative(r).begin()->string(), top);
    }
}

TEST(StdFileSystemWalk, TheLinuxProfileRecordsApplicationsByTheirLinuxNames) {
    testing::TempDir root;
    const auto& r = root.path();
    write_file(r / "usr" / "bin" / "vlc", "", 0755);
    write_file(r / "usr" / "share" / "doc" / "vlc", "");  // not in a "bin" folder
    write_file(r / "usr" / "share" / "applications" / "google-chrome.desktop", "");
    write_file(r / "opt" / "bin" / "telegram-desktop", "", 0755);
    write_file(r / "home" / "u" / "Music" / "a $b.mp3", "");
    write_file(r / "home" / "u" / ".cache" / "c.mp3", "");
    write_file(r / "home" / "u" / ".local" / "share" / "Trash" / "files" / "f.mkv", "");
    write_file(r / "home" / "u" / "Films" / "g.mkv", "");

    Discovered found;
    StdFileSystem files;
    const auto& profile = files.discovery_profile();
    files.walk(r.string(),
               [&](const platform::WalkEntry& e) { tasks::record_entry(profile, e, found); });
    EXPECT_EQ(found.slot("vlc"), (r / "usr" / "bin" / "vlc").string());
    EXPECT_EQ(found.slot("chrome"),
              (r / "usr" / "share" / "applications" / "google-chrome.desktop").string());
    EXPECT_EQ(found.slot("telegram"), (r / "opt" / "bin" / "telegram-desktop").string());
    EXPECT_EQ(found.music(), std::vector<std::string>{(r / "home/u/Music/a $b.mp3").string()});
    EXPECT_EQ(found.films(), std::vector<std::string>{(r / "home/u/Films/g.mkv").string()});
}

}  // namespace
}  // namespace mavu::linux_backend
