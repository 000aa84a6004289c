// Launchers written for the program's shortcuts, and the drive walk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/linux/files_std.h"
#include "platform/linux/shortcuts_desktop.h"
#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

using testing::read_file;
using testing::write_file;

constexpr const char* k_link = "Mavu - Dozev Zavar Zavodedir.lnk";
constexpr const char* k_programs = "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs";

TEST(DesktopShortcutWriter, EachShortcutFolderGetsALauncherForTheRunningProgram) {
    testing::TempDir home;
    const auto& h = home.path();
    std::filesystem::create_directories(h / "Desktop");
    const LauncherFolders folders{(h / "share" / "applications").string(),
                                  (h / "config" / "autostart").string()};
    DesktopShortcutWriter writer(folders, "/opt/mavu/bin/mavu");
    const std::string working = "/home/user/Mavu app";
    const std::string target = "/home/user\\Mavu app\\Mavu - Dozev Zavar Zavodedir.exe";
    const std::string expected =
        "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Mavu - Dozev Zavar Zavodedir\n"
        "Exec=\"/opt/mavu/bin/mavu\"\nPath=" +
        working + "\nTerminal=false\n";

    const std::pair<std::string, std::filesystem::path> cases[] = {
        {h.string() + "/Desktop/" + k_link, h / "Desktop"},
        {h.string() + k_programs + "/" + k_link, folders.applications},
        {h.string() + k_programs + "/Startup/" + k_link, folders.autostart},
        // Written with the program's backslashes.
        {h.string() + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\" +
             k_link,
         folders.autostart},
    };
    for (const auto& [link, folder] : cases) {
        const auto file = folder / "Mavu - Dozev Zavar Zavodedir.desktop";
        std::filesystem::remove(file);
        writer.write(link, target);
        EXPECT_EQ(read_file(file), expected) << link;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u);
    }
    // Existing launchers are replaced.
    DesktopShortcutWriter moved(folders, "/usr/bin/mavu");
    moved.write(h.string() + "/Desktop/" + k_link, target);
    EXPECT_NE(read_file(h / "Desktop" / "Mavu - Dozev Zavar Zavodedir.desktop")
                  .find("Exec=\"/usr/bin/mavu\"\n"),
              std::string::npos);
}

TEST(DesktopShortcutWriter, QuotesTheProgramForTheExecKey) {
    // Inside the quotes ", `, $ and \ are escaped, % is doubled, and then the value's own
    // escaping doubles every backslash.
    EXPECT_EQ(desktop_entry("N", "/opt/a \"b\" $c `d` 100% e\\f", ""),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=N\n"
              "Exec=\"/opt/a \\\\\"b\\\\\" \\\\$c \\\\`d\\\\` 100%% e\\\\\\\\f\"\n"
              "Terminal=false\n");
}

TEST(DesktopShortcutWriter, AMissingDesktopFolderFails) {
    testing::TempDir home;
    DesktopShortcutWriter writer({home.path().string(), home.path().string()}, "/bin/mavu");
    EXPECT_THROW(writer.write(home.path().string() + "/Desktop/" + k_link, "C:\\x\\y.exe"),
                 std::runtime_error);
}

TEST(StdFileSystem, UserProfileIsTheHomeFolder) {
    testing::ScopedEnv home("HOME", "/home/someone");
    StdFileSystem files;
    EXPECT_EQ(files.environment("USERPROFILE"), "/home/someone");
    EXPECT_EQ(files.environment("HOME"), "/home/someone");
    EXPECT_EQ(files.environment("MAVU_SURELY_UNSET_VARIABLE"), std::nullopt);
}

TEST(StdFileSystem, WalksEachFoldersFilesBeforeItsSubfoldersWithoutFollowingLinks) {
    testing::TempDir root;
    const auto& r = root.path();
    write_file(r / "top.mp3", "");
    write_file(r / "Music" / "a.mp3", "");
    write_file(r / "Music" / "Deep" / "b.mp3", "");
    write_file(r / "Films" / "c.mkv", "");
    std::filesystem::create_symlink(r / "Music", r / "Films" / "music-link");
    std::filesystem::create_symlink(r / "top.mp3", r / "Films" / "song-link.mp3");
    ::chmod((r / "Music" / "Deep").c_str(), 0);  // unlistable unless root

    std::vector<std::string> seen;
    StdFileSystem files;
    files.walk(r.string(), [&](const std::string& path) { seen.push_back(path); });

    // Every file comes after every file of the folders above it.
    const auto position = [&](const std::filesystem::path& p) {
        return std::find(seen.begin(), seen.end(), p.string()) - seen.begin();
    };
    ASSERT_LT(position(r / "top.mp3"), static_cast<long>(seen.size()));
    EXPECT_LT(position(r / "top.mp3"), position(r / "Music" / "a.mp3"));
    EXPECT_LT(position(r / "top.mp3"), position(r / "Films" / "c.mkv"));
    EXPECT_LT(position(r / "Films" / "c.mkv"), static_cast<long>(seen.size()));
    // A link to a file counts; a link to a folder is not followed.
    EXPECT_LT(position(r / "Films" / "song-link.mp3"), static_cast<long>(seen.size()));
    EXPECT_EQ(std::count_if(
                  seen.begin(), seen.end(),
                  [](const std::string& p) { return p.find("music-link") != std::string::npos; }),
              0);
    const bool deep_seen =
        position(r / "Music" / "Deep" / "b.mp3") < static_cast<long>(seen.size());
    EXPECT_EQ(deep_seen, ::geteuid() == 0);  // an unlistable folder is skipped quietly
    if (deep_seen) {
        EXPECT_LT(position(r / "Music" / "a.mp3"), position(r / "Music" / "Deep" / "b.mp3"));
    }
    ::chmod((r / "Music" / "Deep").c_str(), 0755);
}

TEST(StdFileSystem, KernelFileSystemsAreNotEntered) {
    std::size_t count = 0;
    StdFileSystem files;
    files.walk("/proc", [&](const std::string&) { ++count; });
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace mavu::linux_backend
