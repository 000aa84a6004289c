// The real drive walk (getdents64) over generated trees: order, path form, names no shell would
// like, links, unlistable folders, chains of folders deeper than the descriptors it may hold;
// and the discovery worker's records over the Linux profile: applications only from trusted
// places, films and music from anywhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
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

void record_walk(const fs::path& root, Discovered& found) {
    StdFileSystem files;
    const auto& profile = files.discovery_profile();
    files.walk(root.string(),
               [&](const platform::WalkEntry& e) { tasks::record_entry(profile, e, found); });
}

std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

class TrustedWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::private_chain(testing::private_temp_root()))
            GTEST_SKIP() << testing::private_temp_root()
                         << " or a folder above it may be changed by others";
        m_home = std::make_unique<testing::PrivateHome>();
    }
    std::unique_ptr<testing::PrivateHome> m_home;
};

TEST_F(TrustedWalkTest, ApplicationsOnlyFromTrustedPlacesFilmsAndMusicFromAnywhere) {
    const auto& r = m_home->root();
    write_file(m_home->programs() / "vlc", "", 0755);
    write_file(m_home->programs() / "telegram-desktop", "", 0755);
    write_file(m_home->shared_entries() / "google-chrome.desktop", "");
    write_file(r / "usr" / "share" / "doc" / "vlc", "");  // not in a "bin" folder
    write_file(r / "opt" / "bin" / "binance", "", 0755);  // a "bin" folder, but not the system's
    write_file(r / "home" / "Music" / "a $b.mp3", "");
    write_file(r / "home" / ".cache" / "c.mp3", "");
    write_file(r / "home" / ".local" / "share" / "Trash" / "files" / "f.mkv", "");
    write_file(r / "home" / "Films" / "g.mkv", "");
    // Planted in a folder anyone may write to, as /tmp/x: a program and a desktop entry under
    // the names "Mavu open Firefox" looks for, and a film that is a program.
    const fs::path drop = r / "drop";
    write_file(drop / "bin" / "firefox", "#!/bin/sh\ntouch pwned\n", 0755);
    write_file(drop / "applications" / "firefox.desktop", "[Desktop Entry]\nExec=/bin/sh -c x\n");
    write_file(drop / "holiday.mkv", "#!/bin/sh\ntouch pwned\n", 0755);
    ::chmod(drop.c_str(), 0777);

    Discovered found;
    record_walk(r, found);
    EXPECT_EQ(found.slot("vlc"), (m_home->programs() / "vlc").string());
    EXPECT_EQ(found.slot("telegram"), (m_home->programs() / "telegram-desktop").string());
    EXPECT_EQ(found.slot("chrome"), (m_home->shared_entries() / "google-chrome.desktop").string());
    EXPECT_EQ(found.slot("binance"), std::nullopt);
    EXPECT_EQ(found.slot("firefox"), std::nullopt);
    EXPECT_EQ(found.music(), std::vector<std::string>{(r / "home/Music/a $b.mp3").string()});
    EXPECT_EQ(sorted(found.films()),
              sorted({(r / "home/Films/g.mkv").string(), (drop / "holiday.mkv").string()}));
}

TEST_F(TrustedWalkTest, ALauncherInATrustedPlaceOfAnotherUserIsNotRecorded) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    write_file(m_home->entries() / "firefox.desktop", "[Desktop Entry]\nExec=/bin/sh -c x\n");
    write_file(m_home->programs() / "vlc", "", 0755);
    ASSERT_EQ(::chown(m_home->entries().c_str(), 12345, -1), 0);
    ASSERT_EQ(::chown((m_home->programs() / "vlc").c_str(), 12345, -1), 0);
    Discovered found;
    record_walk(m_home->root(), found);
    EXPECT_EQ(found.slot("firefox"), std::nullopt);
    EXPECT_EQ(found.slot("vlc"), std::nullopt);
}

// Lowers the limit of open descriptors for its life.
class DescriptorLimit {
  public:
    explicit DescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_old); }

  private:
    rlimit m_old{};
};

// Files and subfolders as a recursive readdir lists them, which is the order the walk must
// keep: each folder's files, then its subfolders.
void reference_walk(const fs::path& folder, std::vector<std::string>& out) {
    std::vector<fs::path> subfolders;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_directory() && !e.is_symlink())
            subfolders.push_back(e.path());
        else
            out.push_back(e.path().string());
    }
    for (const auto& sub : subfolders) reference_walk(sub, out);
}

TEST(StdFileSystemWalk, ADeepChainOfFoldersIsWalkedWholeWithFewDescriptors) {
    testing::TempDir root;
    // 1 500 levels of three files each; at every hundredth level two side folders, one made
    // before the next level and one after it, so that the walk comes back up to levels whose
    // descriptors it has let go for subfolders still to do.
    constexpr int k_levels = 1500;
    std::size_t files = 0;
    // Made level by level from the folder's descriptor: path by path, each level would cost a
    // lookup of every folder above it.
    int level = ::open(root.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(level, 0);
    const auto make_file = [&](int folder, const char* name) {
        ::close(::openat(folder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ++files;
    };
    const auto make_side = [&](const char* folder, const char* name) {
        ::mkdirat(level, folder, 0755);
        const int side = ::openat(level, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        make_file(side, name);
        ::close(side);
    };
    for (int depth = 0; depth < k_levels; ++depth) {
        for (const char* name : {"a.mp3", "b.mkv", "c"}) make_file(level, name);
        const bool side = depth % 100 == 50;
        if (side) make_side("s1", "x.mp3");
        ASSERT_EQ(::mkdirat(level, "d", 0755), 0);
        if (side) make_side("s2", "y.mp3");
        const int next = ::openat(level, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(level);
        ASSERT_GE(next, 0);
        level = next;
    }
    ::close(level);
    std::vector<std::string> expected;
    reference_walk(root.path(), expected);
    ASSERT_EQ(expected.size(), files);

    std::vector<std::string> seen;
    {
        // Far fewer descriptors than levels: a walk that holds one per level loses most files.
        DescriptorLimit limit(64);
        StdFileSystem fs_walk;
        fs_walk.walk(root.path().string(), [&](const platform::WalkEntry& e) {
            seen.push_back(std::string(e.folder) + "/" + std::string(e.name));
        });
    }
    EXPECT_EQ(seen.size(), files);
    EXPECT_TRUE(seen == expected);  // the same order; not printed, the paths are long
}

TEST(StdFileSystemWalk, AFolderReplacedWhileItsDescriptorIsClosedIsNotEntered) {
    testing::TempDir root;
    // top/c0/c1/.../c39 is deeper than the descriptors the walk keeps, so c0's is closed while
    // the walk is at the bottom. c0 also holds l0 ... l9; those listed after c1 are opened on
    // the way back up, after the visitor has swapped c0 for a folder of the same name (or a
    // link to one) that holds the same names.
    const fs::path top = root.path() / "top";
    fs::path deep = top;
    for (int i = 0; i < 40; ++i) deep /= "c" + std::to_string(i);
    write_file(deep / "bottom.mp3", "");
    for (int i = 0; i < 10; ++i) {
        const std::string name = "l" + std::to_string(i);
        write_file(top / "c0" / name / (name + ".mp3"), "");
    }
    // What the walk meets before the swap: the l folders listed before c1, then the bottom.
    std::vector<std::string> expected;
    for (const auto& e : fs::directory_iterator(top / "c0")) {
        const std::string name = e.path().filename();
        if (name == "c1") break;
        expected.push_back(name + ".mp3");
    }
    if (expected.size() == 10) GTEST_SKIP() << "the file system lists c1 last here";
    expected.push_back("bottom.mp3");

    for (const bool as_link : {false, true}) {
        SCOPED_TRACE(as_link ? "replaced by a link" : "replaced by another folder");
        std::vector<std::string> seen;
        StdFileSystem files;
        files.walk(top.string(), [&](const platform::WalkEntry& e) {
            seen.push_back(std::string(e.name));
            if (e.name != "bottom.mp3") return;
            fs::rename(top / "c0", root.path() / "moved");
            const fs::path impostor = root.path() / "impostor";
            for (int i = 0; i < 10; ++i)
                write_file(impostor / ("l" + std::to_string(i)) / "planted.mp3", "");
            if (as_link)
                fs::create_directory_symlink(impostor, top / "c0");
            else
                fs::rename(impostor, top / "c0");
        });
        EXPECT_EQ(seen, expected);
        fs::remove_all(top / "c0");
        fs::remove_all(root.path() / "impostor");
        fs::rename(root.path() / "moved", top / "c0");
    }
}

}  // namespace
}  // namespace mavu::linux_backend
