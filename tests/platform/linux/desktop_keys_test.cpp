// The desktop table: which Windows shell chords become which chord or command on each desktop.

#include "platform/linux/desktop_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mavu::linux_backend {
namespace {

using K = std::vector<std::string>;

// Checks how Windows chords, keys and typed text become what a Linux desktop understands. The
// lookup tables are tested first, as plain functions. DesktopInput is then driven over a recording
// input, a logger and a command runner: chords go on to the input, commands to the runner, and
// what cannot be carried out is passed on as it came and logged once. The last tests replace PATH,
// because typing "cmd" after win+r depends on which terminal is installed.
TEST(DesktopFrom, ReadsTheFirstKnownNameOfTheList) {
    // The list is split at colons and unknown names are skipped: "ubuntu:GNOME" gives Gnome, and
    // "Unity:KDE" gives Kde although Unity comes first.
    const std::pair<const char*, Desktop> cases[] = {
        {"GNOME", Desktop::Gnome},
        {"ubuntu:GNOME", Desktop::Gnome},
        {"gnome-classic:GNOME", Desktop::Gnome},
        {"KDE", Desktop::Kde},
        {"XFCE", Desktop::Xfce},
        {"X-Cinnamon", Desktop::Other},
        {"", Desktop::Other},
        {"Unity:KDE", Desktop::Kde},
    };
    for (const auto& [xdg, desktop] : cases) EXPECT_EQ(desktop_from(xdg), desktop) << xdg;
}

// Unmapped and Unchanged differ: the first is a Windows shell chord the desktop has no counterpart
// for, the second a chord the table does not concern itself with. A chord must match whole and in
// order, so win+d followed by x is Unchanged, not show desktop.
TEST(MapChord, EachDesktopHasItsOwnCounterparts) {
    using A = ChordAction;
    const struct {
        Desktop desktop;
        K windows;
        A::Kind kind;
        K result;  // keys for a chord, argv for a command
    } cases[] = {
        // Show desktop.
        {Desktop::Gnome, {"win", "d"}, A::Chord, {"win", "d"}},
        {Desktop::Kde, {"win", "d"}, A::Chord, {"ctrl", "f12"}},
        {Desktop::Xfce, {"win", "d"}, A::Chord, {"ctrl", "alt", "d"}},
        // File manager.
        {Desktop::Gnome, {"win", "e"}, A::Command, {"nautilus", "--new-window"}},
        {Desktop::Kde, {"win", "e"}, A::Command, {"dolphin"}},
        {Desktop::Xfce, {"win", "e"}, A::Command, {"thunar"}},
        // Lock screen.
        {Desktop::Gnome, {"win", "l"}, A::Chord, {"win", "l"}},
        {Desktop::Kde, {"win", "l"}, A::Command, {"loginctl", "lock-session"}},
        {Desktop::Xfce, {"win", "l"}, A::Command, {"xflock4"}},
        // Run dialog.
        {Desktop::Gnome, {"win", "r"}, A::Chord, {"alt", "f2"}},
        {Desktop::Kde, {"win", "r"}, A::Chord, {"alt", "f2"}},
        {Desktop::Xfce, {"win", "r"}, A::Chord, {"alt", "f2"}},
        // Screenshot to the clipboard.
        {Desktop::Gnome, {"printscreen"}, A::Command, {"gnome-screenshot", "--clipboard"}},
        {Desktop::Kde, {"printscreen"}, A::Command, {"spectacle", "-b", "-f", "-c"}},
        {Desktop::Xfce,
         {"printscreen"},
         A::Command,
         {"xfce4-screenshooter", "--fullscreen", "--clipboard"}},
        // Task view.
        {Desktop::Gnome, {"win", "tab"}, A::Chord, {"win"}},
        {Desktop::Kde, {"win", "tab"}, A::Chord, {"win", "w"}},
        {Desktop::Xfce, {"win", "tab"}, A::Unmapped, {}},
        // Virtual desktops.
        {Desktop::Gnome, {"win", "ctrl", "left"}, A::Chord, {"ctrl", "alt", "left"}},
        {Desktop::Gnome, {"win", "ctrl", "right"}, A::Chord, {"ctrl", "alt", "right"}},
        {Desktop::Kde, {"win", "ctrl", "left"}, A::Chord, {"win", "ctrl", "left"}},
        {Desktop::Xfce, {"win", "ctrl", "right"}, A::Chord, {"ctrl", "alt", "right"}},
        {Desktop::Gnome, {"win", "ctrl", "d"}, A::Unmapped, {}},
        {Desktop::Xfce, {"win", "ctrl", "d"}, A::Chord, {"alt", "insert"}},
        {Desktop::Kde, {"win", "ctrl", "f4"}, A::Unmapped, {}},
        {Desktop::Xfce, {"win", "ctrl", "f4"}, A::Chord, {"alt", "delete"}},
        // An unknown desktop maps nothing; ordinary chords pass everywhere.
        {Desktop::Other, {"win", "d"}, A::Unmapped, {}},
        {Desktop::Gnome, {"ctrl", "c"}, A::Unchanged, {}},
        {Desktop::Kde, {"alt", "f4"}, A::Unchanged, {}},
        {Desktop::Xfce, {"win", "d", "x"}, A::Unchanged, {}},
        {Desktop::Gnome, {"d", "win"}, A::Unchanged, {}},  // order matters
    };
    for (const auto& c : cases) {
        const auto a = map_chord(c.desktop, c.windows);
        const std::string label = std::string(desktop_name(c.desktop)) + " " + c.windows.front();
        EXPECT_EQ(a.kind, c.kind) << label;
        // The kind decides which field holds the result. For Unmapped and Unchanged the keys must
        // be empty, so a caller has to send the chord it started with.
        EXPECT_EQ(a.kind == A::Command ? a.argv : a.keys, c.result) << label;
    }
}

// Records what reaches the real input.
class RecordingInput final : public platform::Input {
  public:
    void press(const std::string& key) override { events.push_back("press " + key); }
    void hotkey(const std::vector<std::string>& keys) override {
        // One call makes one line, so hotkey({"alt", "f2"}) is recorded as "hotkey alt f2" and a
        // test can compare the whole sequence, order included.
        std::string e = "hotkey";
        for (const auto& k : keys) e += " " + k;
        events.push_back(e);
    }
    void type(const std::string& text) override { events.push_back("type " + text); }
    void scroll(int n) override { events.push_back("scroll " + std::to_string(n)); }
    void move(int, int, double) override { events.push_back("move"); }
    std::vector<std::string> events;
};

// Takes no lock, unlike the log of a test with several tasks, so it must be written from one
// thread at a time.
class ListLog final : public platform::Logger {
  public:
    std::vector<std::string> lines;
    void write(platform::Level, const std::string& m) override { lines.push_back(m); }
};

TEST(DesktopInput, MapsRunsAndLogsWhatItCannotMapOnce) {
    auto recording = std::make_unique<RecordingInput>();
    // Taken before the move: DesktopInput then owns the recorder, and this reference is good for
    // as long as the input lives.
    auto& keys = *recording;
    ListLog log;
    std::vector<K> commands;
    DesktopInput input(std::move(recording), Desktop::Gnome, &log, [&](const K& argv) {
        // Plays a program that cannot be started. It throws before the push_back, so the failed
        // command never shows up in commands.
        if (argv[0] == "gnome-screenshot") throw std::runtime_error("not installed");
        commands.push_back(argv);
    });
    input.hotkey({"win", "r"});
    input.hotkey({"win", "e"});
    input.hotkey({"ctrl", "c"});
    // Gnome has no counterpart for this chord. It is sent twice to show that each one still
    // reaches the input, while the log gets one line for both.
    input.hotkey({"win", "ctrl", "d"});
    input.hotkey({"win", "ctrl", "d"});
    // A single key goes through the same table as a chord of one, here to the screenshot command.
    // The runner throws, so the key itself is pressed instead.
    input.press("printscreen");
    input.press("printscreen");
    input.press("enter");
    input.type("hi");
    // Win+e is missing here because it was run as a command, and win+r appears as alt+f2.
    EXPECT_EQ(keys.events,
              (K{"hotkey alt f2", "hotkey ctrl c", "hotkey win ctrl d", "hotkey win ctrl d",
                 "press printscreen", "press printscreen", "press enter", "type hi"}));
    EXPECT_EQ(commands, (std::vector<K>{{"nautilus", "--new-window"}}));
    // Four calls could not be mapped or run, but they are two distinct cases, so two lines, in the
    // order they first came up.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("new virtual desktop"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("screenshot"), std::string::npos) << log.lines[1];
}

// Unlike the chord table, this one has an answer for an unknown desktop too: the generic
// x-terminal-emulator.
TEST(MapRunDialogProgram, TheCommandPromptIsEachDesktopsTerminal) {
    EXPECT_EQ(map_run_dialog_program(Desktop::Gnome, "cmd"), "gnome-terminal");
    EXPECT_EQ(map_run_dialog_program(Desktop::Kde, "cmd"), "konsole");
    EXPECT_EQ(map_run_dialog_program(Desktop::Xfce, "cmd"), "xfce4-terminal");
    EXPECT_EQ(map_run_dialog_program(Desktop::Other, "cmd"), "x-terminal-emulator");
    EXPECT_EQ(map_run_dialog_program(Desktop::Gnome, "color a"), "");
}

// The programs found on PATH are those of a folder the test makes.
class ProgramsOnPath : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be a writable array, since mkdtemp puts the name it chose in place of the Xs.
        char tmpl[] = "/tmp/mavu-path-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        m_old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", m_dir.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", m_old_path.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    // The file gets the execute bit so that it can pass for a program in a search of PATH. Its
    // content does not matter, as the tests only type its name.
    void install(const std::string& name) {
        const auto path = m_dir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

  private:
    std::string m_dir, m_old_path;
};

TEST_F(ProgramsOnPath, TheCommandPromptTypedIntoTheRunDialogBecomesTheTerminal) {
    install("gnome-terminal");
    auto recording = std::make_unique<RecordingInput>();
    auto& keys = *recording;
    ListLog log;
    DesktopInput input(std::move(recording), Desktop::Gnome, &log, [](const K&) {});
    // Win+r is what makes the next text count as a program name: "cmd" becomes "gnome-terminal",
    // which was installed above. Enter ends that state, so the second "cmd" is typed as it is.
    input.hotkey({"win", "r"});
    input.type("cmd");
    input.press("enter");
    input.type("cmd");  // no longer in the run dialog
    EXPECT_EQ(keys.events, (K{"hotkey alt f2", "type gnome-terminal", "press enter", "type cmd"}));
    EXPECT_TRUE(log.lines.empty());
}

// Nothing is installed, so PATH holds just an empty folder and konsole is not found even on a
// machine that has it.
TEST_F(ProgramsOnPath, WithoutATerminalTheCommandPromptIsTypedAsItIsAndLoggedOnce) {
    auto recording = std::make_unique<RecordingInput>();
    auto& keys = *recording;
    ListLog log;
    DesktopInput input(std::move(recording), Desktop::Kde, &log, [](const K&) {});
    // Each round opens the dialog anew and looks for the terminal in vain, yet the second adds no
    // line to the log.
    for (int i = 0; i < 2; ++i) {
        input.hotkey({"win", "r"});
        input.type("cmd");
    }
    EXPECT_EQ(keys.events, (K{"hotkey alt f2", "type cmd", "hotkey alt f2", "type cmd"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("command prompt"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("konsole"), std::string::npos) << log.lines[0];
}

}  // namespace
}  // namespace mavu::linux_backend
