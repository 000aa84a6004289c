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
    // Only Desktop exists at this point. The applications and autostart folders are left for the
    // writer to create, whereas a missing Desktop is an error, as AMissingDesktopFolderFails
    // checks.
    const LauncherFolders folders{(h / "share" / "applications").string(),
                                  (h / "config" / "autostart").string()};
    DesktopShortcutWriter writer(folders, "/opt/mavu/bin/mavu");
    const std::string working = "/home/user/Mavu app";
    // Slashes and backslashes are mixed on purpose: the Path key must come out as the target's
    // folder with forward slashes only, equal to working above. The .exe itself must not appear,
    // since Exec names the running program.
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
        // The third and fourth cases lead to the same file, so without this removal the fourth
        // could pass on the launcher left by the third. Removing a file that does not exist is no
        // error.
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

// The home folder is there but has no Desktop in it, so the write must throw rather than create
// one.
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
    // An unset variable must be told apart from an empty one, hence nullopt.
    EXPECT_EQ(files.environment("MAVU_SURELY_UNSET_VARIABLE"), std::nullopt);
}

}  // namespace
}  // namespace mavu::linux_backend
