// The discovery worker over the simulated drive: shortcuts, walk order, the Windows path form,
// exclusions, slots (the last match wins) and what a reader sees while the walk is held.

#include "tasks/discovery.h"

#include <gtest/gtest.h>

#include "support/sim_fixture.h"

namespace mavu::tasks {
namespace {

using testing::SimFixture;
using Paths = std::vector<std::string>;

// Folders listed in the order the script names their entries: "/Users" before "/Films".
constexpr const char* k_drive = R"(
file /Users/user/Music/one.mp3
file /Users/user/Music/Deep/two.mp3
file /Users/user/AppData/Local/ding.mp3
file /Users/user/Music/three.mp3
file /song.mp3
file /Films/a.mkv
file /Films/Film.MKV
file /Films/readme.mkv.txt
file /Films/song.MP3
file /Windows/system.mkv
file /WINDOWS/old.mkv
file /windows/kept.mkv
file /$Recycle.Bin/gone.mkv
file /$Recycle.Bin/gone.mp3
file /Program Files (x86)/Game/theme.mp3
file /Program Files/Game/theme.mp3
file /Program Files/Google/Chrome/Application/chrome.exe
file /Apps/chrome.exe
file /Apps/Telegram.exe
file /Apps/Telegram Desktop.lnk
file /Tor Browser/Browser/firefox.exe
file /Mozilla Firefox/firefox.exe
file /Firefox Developer Edition/firefox.exe
file /Elsewhere/firefox.exe
file /Locked/Films/hidden.mkv
file /Locked/vlc.exe
unlistable /Locked
)";

TEST(Discovery, RecordsFilmsMusicAndSlotsInWalkOrderAndWindowsForm) {
    SimFixture sim(k_drive);
    Discovered found;
    sim.run([&] { thread_films(sim.services(), found); });

    // A folder's files come before its subfolders; the root's files are "/" and the name.
    EXPECT_EQ(found.music(),
              (Paths{"/song.mp3", "/Users\\user\\Music\\one.mp3", "/Users\\user\\Music\\three.mp3",
                     "/Users\\user\\Music\\Deep\\two.mp3", "/Program Files\\Game\\theme.mp3"}));
    EXPECT_EQ(found.films(), (Paths{"/Films\\a.mkv", "/windows\\kept.mkv"}));

    // The chrome.exe met last wins; of the two Telegram names the one listed last.
    EXPECT_EQ(found.slot("chrome"), "/Apps\\chrome.exe");
    EXPECT_EQ(found.slot("telegram"), "/Apps\\Telegram Desktop.lnk");
    EXPECT_EQ(found.slot("tor_browser"), "/Tor Browser\\Browser\\firefox.exe");
    EXPECT_EQ(found.slot("firefox"), "/Mozilla Firefox\\firefox.exe");
    EXPECT_EQ(found.slot("firefox_developer"), "/Firefox Developer Edition\\firefox.exe");
    EXPECT_EQ(found.slot("vlc"), std::nullopt);  // in an unlistable folder
    EXPECT_EQ(found.slot("skype"), std::nullopt);
}

// A walk entry whose backend says whether a program found there may be started.
struct Entry final : platform::WalkEntry {
    bool launchable = true;
    bool is_file() const override { return true; }
    bool may_launch() const override { return launchable; }
};

TEST(Discovery, ProgramsOnlyWhereTheBackendWouldStartThemFilmsAndMusicAnywhere) {
    const struct {
        const char* folder_name;
        const char* name;
        bool launchable;
        const char* slot;  // the slot that receives the path; null: none
    } rows[] = {
        {"Apps", "chrome.exe", true, "chrome"},
        {"Apps", "vlc.exe", false, nullptr},
        {"Browser", "firefox.exe", true, "tor_browser"},
        {"Mozilla Firefox", "firefox.exe", false, nullptr},
    };
    const auto& profile = platform::windows_discovery_profile();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Discovered found;
        Entry entry;
        const std::string folder = std::string("/") + row.folder_name;
        entry.folder = folder;
        entry.folder_name = row.folder_name;
        entry.name = row.name;
        entry.launchable = row.launchable;
        record_entry(profile, entry, found);
        for (const char* slot : {"chrome", "vlc", "tor_browser", "firefox"})
            EXPECT_EQ(found.slot(slot), row.slot && std::string_view(slot) == row.slot
                                            ? std::optional(folder + "\\" + row.name)
                                            : std::nullopt);
    }
    // Films and music are opened, never run: recorded wherever they are.
    Discovered found;
    Entry entry;
    entry.launchable = false;
    entry.folder = "/Users\\x";
    entry.folder_name = "x";
    for (const char* name : {"holiday.mkv", "song.mp3"}) {
        entry.name = name;
        record_entry(profile, entry, found);
    }
    EXPECT_EQ(found.films(), Paths{"/Users\\x\\holiday.mkv"});
    EXPECT_EQ(found.music(), Paths{"/Users\\x\\song.mp3"});
}

TEST(Discovery, WritesTheStartMenuAndStartupShortcutsAndTheDesktopOneOnlyBesideOtherFiles) {
    const struct {
        const char* script;
        bool desktop;
    } cases[] = {
        {"", false},
        {"file /Users/user/Desktop/Mavu - Dozev Zavar Zavodedir.lnk\n", false},
        {"file /Users/user/Desktop/Deep/notes.txt\n", true},
    };
    const std::string programs =
        "/Users/user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/";
    const std::string target = "\tC:\\\\Mavu\\\\Mavu - Dozev Zavar Zavodedir.exe\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        SimFixture sim(c.script);
        Discovered found;
        sim.run([&] { thread_films(sim.services(), found); });
        std::string expected;
        if (c.desktop)
            expected +=
                "0.000\tshortcut\t/Users/user/Desktop/Mavu - Dozev Zavar Zavodedir.lnk" + target;
        expected += "0.000\tshortcut\t" + programs + "Mavu - Dozev Zavar Zavodedir.lnk" + target;
        expected +=
            "0.000\tshortcut\t" + programs + "Startup/Mavu - Dozev Zavar Zavodedir.lnk" + target;
        EXPECT_EQ(sim.trace(), expected);
    }
}

TEST(Discovery, WithoutAProfileFolderNothingIsWrittenOrWalked) {
    SimFixture sim("profile none\nfile /a.mp3\n");
    Discovered found;
    sim.run([&] { thread_films(sim.services(), found); });
    EXPECT_EQ(sim.trace(), "");
    EXPECT_TRUE(found.music().empty());
}

TEST(Discovery, AReaderSeesEmptyResultsUntilTheHeldWalkRuns) {
    SimFixture sim("discovery hold\nfile /a.mkv\nfile /vlc.exe\n");
    Discovered found;
    sim.run([&] {
        start_discovery(sim.services(), found);
        sim.services().clock().sleep(1);
        EXPECT_TRUE(found.films().empty());
        EXPECT_EQ(found.slot("vlc"), std::nullopt);
        sim.services().clock().sleep(60);
        EXPECT_TRUE(found.films().empty());  // still held
    });
}

}  // namespace
}  // namespace mavu::tasks
