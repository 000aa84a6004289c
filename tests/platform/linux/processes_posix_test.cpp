// Processes and the browser, with programs of our own first in PATH: what runs, what is only
// handed to xdg-open, and the desktop entry rules. Programs started by their path live in a
// private home (testing::PrivateHome); the shared temporary folder stands for a folder anyone
// may write to.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>

#include "platform/linux/browser_xdg.h"
#include "platform/linux/processes_posix.h"
#include "platform/linux/spawn_posix.h"
#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

namespace fs = std::filesystem;
using platform::Via;
using platform::Wait;
using testing::read_file;
using testing::write_file;
using Args = std::vector<std::string>;

// Writes each of its arguments on a line of its own to the file named by $ARGS_OUT, then ends
// with the status given by $EXIT_WITH (0 when unset). Shell built-ins only: PATH may be empty.
const std::string k_record_args =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$ARGS_OUT\"; done\n"
    "printf 'done\\n' >> \"$ARGS_OUT\"\n"
    "exit ${EXIT_WITH:-0}\n";

// A program that must never run: it leaves a file named pwned in the working folder and in
// the folder of $ARGS_OUT.
const std::string k_planted =
    "#!/bin/sh\n"
    ": > pwned\n"
    ": > \"${ARGS_OUT%/*}/pwned\"\n";

class ProgramsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_bin = m_dir.path() / "bin";
        m_out = m_dir.path() / "args.txt";
    }
    // A program of ours that records its arguments, under the given name in bin/.
    fs::path program(const std::string& name) {
        const auto path = m_bin / name;
        write_file(path, k_record_args, 0755);
        return path;
    }
    std::string recorded(double seconds = 5.0) {
        testing::wait_until([&] { return read_file(m_out).ends_with("done\n"); }, seconds);
        return read_file(m_out);
    }
    bool pwned() const { return fs::exists(m_dir.path() / "pwned"); }

    testing::TempDir m_dir;
    fs::path m_bin, m_out;
    testing::ScopedEnv m_args_out{"ARGS_OUT", ""};
    std::unique_ptr<testing::ScopedEnv> m_path;
    void only_our_programs_in_path() {
        m_path = std::make_unique<testing::ScopedEnv>("PATH", m_bin.string());
        ::setenv("ARGS_OUT", m_out.c_str(), 1);
    }
};

TEST_F(ProgramsTest, VocabularyCommandsBecomeTheInstalledPrograms) {
    program("kcalc");
    only_our_programs_in_path();
    EXPECT_EQ(command_launch("calc.exe").argv, Args{"kcalc"});
}

// With no session manager to ask (no system bus here: the test points it at nothing, so no
// real computer is ever scheduled to power off), the power commands fall back to the shutdown
// program's own schedule, a minute away, and announce it.
TEST_F(ProgramsTest, PowerCommandsScheduleAfterAGracePeriod) {
    testing::ScopedEnv no_system_bus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
    program("shutdown");
    only_our_programs_in_path();
    std::vector<std::string> announced;
    PosixProcesses processes;
    processes.set_announcer([&](const std::string& title, const std::string&, int seconds) {
        announced.push_back(title + " / " + std::to_string(seconds));
    });
    EXPECT_EQ(processes.run(Via::Shell, "shutdown /s", Wait::ForExit), 0);
    EXPECT_EQ(recorded(), "-P\n+1\ndone\n");
    EXPECT_EQ(processes.run(Via::Shell, "shutdown /r", Wait::ForExit), 0);
    EXPECT_EQ(recorded(), "-P\n+1\ndone\n-r\n+1\ndone\n");
    EXPECT_EQ(announced, (std::vector<std::string>{"Your computer will turn off in 1 minute / 60",
                                                   "Your computer will restart in 1 minute / 60"}));
    // Neither way at hand: the command fails rather than pretending.
    ::setenv("EXIT_WITH", "1", 1);
    EXPECT_THROW(processes.run(Via::Shell, "shutdown /s", Wait::ForExit), std::runtime_error);
    ::unsetenv("EXIT_WITH");
}

TEST_F(ProgramsTest, AVocabularyCommandWithNothingInstalledSaysWhatWasTried) {
    only_our_programs_in_path();
    try {
        command_launch("calc.exe");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "no calculator program is installed (tried gnome-calculator, kcalc, mate-calc, "
                  "galculator, qalculate-gtk, xcalc)");
    }
}

TEST_F(ProgramsTest, TextThatIsNeitherACommandNorAFileStartsNothing) {
    // Its first word names a real program; before, the text was split and that program run
    // with the rest as arguments.
    const auto first = program("first");
    ::setenv("ARGS_OUT", m_out.c_str(), 1);
    const std::string pwned = (m_dir.path() / "pwned").string();
    PosixProcesses processes;
    for (const std::string& text :
         {first.string() + " second; touch " + pwned, first.string() + " & $(touch " + pwned + ")",
          "\"" + first.string() + "\" --flag", first.string() + " ", std::string("first"),
          std::string(" "), std::string()}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(command_launch(text), std::runtime_error);
        EXPECT_THROW(processes.run(Via::Direct, text, Wait::ForExit), std::runtime_error);
    }
    EXPECT_FALSE(fs::exists(m_out));
    EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(ProgramsTest, ARelativePathBecomesAbsolute) {
    // A document named like an option reaches xdg-open as a path, not as a flag.
    program("xdg-open");
    only_our_programs_in_path();
    write_file(m_dir.path() / "--help", "text");
    const auto cwd = fs::current_path();
    fs::current_path(m_dir.path());
    const auto argv = command_launch("--help").argv;
    fs::current_path(cwd);
    EXPECT_EQ(argv, (Args{"xdg-open", (m_dir.path() / "--help").string()}));
}

TEST_F(ProgramsTest, WindowsSeparatorsAndDocumentsWithTheirApplication) {
    program("xdg-open");
    only_our_programs_in_path();
    const auto song = m_dir.path() / "Music" / "song one.mp3";
    write_file(song, "ID3");
    std::string windows_form = song.string();
    std::replace(windows_form.begin() + 1, windows_form.end(), '/', '\\');
    // A document goes to the application associated with it, whichever way it is asked for.
    EXPECT_EQ(command_launch(windows_form).argv, (Args{"xdg-open", song.string()}));
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, windows_form, Wait::ForExit), 0);
    EXPECT_EQ(recorded(), song.string() + "\ndone\n");
    EXPECT_EQ(processes.run(Via::Direct, song.string(), Wait::ForExit), 0);
    EXPECT_EQ(recorded(), song.string() + "\ndone\n" + song.string() + "\ndone\n");
}

TEST_F(ProgramsTest, PlantedProgramsAndExecutableFilmsAreOpenedNeverRun) {
    // Anyone may write to the shared temporary folder, and to x/ in it: what lies there is
    // handed to xdg-open as one absolute path, however it is asked for.
    program("xdg-open");
    only_our_programs_in_path();
    const fs::path drop = m_dir.path() / "x";
    for (const fs::path& file : {drop / "bin" / "vlc", drop / "holiday.mkv", drop / "song.mp3"})
        write_file(file, k_planted, 0755);
    ::chmod(drop.c_str(), 0777);
    PosixProcesses processes;
    std::string expected;
    for (const fs::path& file : {drop / "bin" / "vlc", drop / "holiday.mkv", drop / "song.mp3"}) {
        for (const Via via : {Via::Shell, Via::Direct}) {
            SCOPED_TRACE(file.string());
            EXPECT_EQ(command_launch("\"" + file.string() + "\"").argv,
                      (Args{"xdg-open", file.string()}));
            EXPECT_EQ(processes.run(via, "\"" + file.string() + "\"", Wait::ForExit), 0);
            expected += file.string() + "\ndone\n";
            EXPECT_EQ(recorded(), expected);
        }
    }
    EXPECT_FALSE(pwned());
}

TEST_F(ProgramsTest, PlantedDesktopEntriesAreRefused) {
    only_our_programs_in_path();
    const fs::path drop = m_dir.path() / "x";
    const fs::path planted = m_bin / "planted";
    write_file(planted, k_planted, 0755);
    for (const fs::path& entry :
         {drop / "applications" / "firefox.desktop", drop / "firefox.desktop"}) {
        SCOPED_TRACE(entry.string());
        write_file(entry, "[Desktop Entry]\nExec=" + planted.string() + "\n");
        ::chmod(drop.c_str(), 0777);
        EXPECT_THROW(command_launch(entry.string()), std::runtime_error);
        PosixProcesses processes;
        EXPECT_THROW(processes.run(Via::Shell, "\"" + entry.string() + "\"", Wait::ForExit),
                     std::runtime_error);
    }
    EXPECT_FALSE(pwned());
}

// PATH entries that are empty or relative stand for the working folder, where a program of
// the same name waits; spawn() and find_program() take programs from absolute folders only.
TEST_F(ProgramsTest, NoProgramComesFromTheWorkingFolder) {
    const fs::path work = m_dir.path() / "work";
    write_file(work / "tool", k_planted, 0755);
    write_file(work / "sub" / "tool", k_planted, 0755);
    ::setenv("ARGS_OUT", m_out.c_str(), 1);
    const auto cwd = fs::current_path();
    fs::current_path(work);
    for (const std::string path : {".", "", ":/nonexistent", "/nonexistent::", "sub", "./"}) {
        SCOPED_TRACE("PATH=" + path);
        testing::ScopedEnv env("PATH", path);
        EXPECT_EQ(find_program("tool"), std::nullopt);
        EXPECT_THROW(spawn(Args{"tool"}), std::runtime_error);
    }
    for (const std::string name : {"./tool", "sub/tool"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find_program(name), std::nullopt);
        EXPECT_THROW(spawn(Args{name}), std::runtime_error);
    }
    fs::current_path(cwd);
    EXPECT_FALSE(pwned());
    EXPECT_FALSE(fs::exists(work / "pwned"));

    // From an absolute folder of PATH it starts.
    program("tool");
    testing::ScopedEnv env("PATH", ".:" + m_bin.string());
    EXPECT_EQ(find_program("tool"), (m_bin / "tool").string());
    EXPECT_EQ(wait_for_exit(spawn(Args{"tool", "x"})), 0);
    EXPECT_EQ(recorded(), "x\ndone\n");
}

TEST_F(ProgramsTest, BrowserGetsTheAddressAsOneArgument) {
    program("xdg-open");
    only_our_programs_in_path();
    XdgBrowser browser;
    const std::string address =
        "https://www.google.com/search?q=what is 2+2 & \"why\"; $(id) `uname` 'x' | y > z";
    browser.open(address);
    EXPECT_EQ(recorded(), address + "\ndone\n");
}

TEST_F(ProgramsTest, BrowserWithoutXdgOpenThrows) {
    only_our_programs_in_path();
    XdgBrowser browser;
    EXPECT_THROW(browser.open("https://mavu.app/mavu/"), std::runtime_error);
}

// Programs installed in ~/.local/bin and desktop entries in ~/.local/share/applications of a
// private home, so that they may run.
class InstalledTest : public ProgramsTest {
  protected:
    void SetUp() override {
        ProgramsTest::SetUp();
        if (!testing::private_chain(testing::private_temp_root()))
            GTEST_SKIP() << testing::private_temp_root()
                         << " or a folder above it may be changed by others";
        m_home = std::make_unique<testing::PrivateHome>();
        ::setenv("ARGS_OUT", m_out.c_str(), 1);
    }
    fs::path installed(const std::string& name, const std::string& text = k_record_args) {
        const auto path = m_home->programs() / name;
        write_file(path, text, 0755);
        return path;
    }
    std::unique_ptr<testing::PrivateHome> m_home;
};

TEST_F(InstalledTest, APathFullOfShellCharactersRunsAsItIsWithNoArguments) {
    // The path is one argument, whole: none of its characters means anything.
    for (const char* name : {"we$ird;name & (1) `x`.sh", "my prog \"q\" ; & $HOME 'a'|b.sh"}) {
        SCOPED_TRACE(name);
        const auto odd = installed(name);
        fs::remove(m_out);
        PosixProcesses processes;
        const auto launch = command_launch(odd.string());
        EXPECT_EQ(launch.argv, Args{odd.string()});
        EXPECT_EQ(launch.program, odd.string());
        EXPECT_EQ(processes.run(Via::Shell, odd.string(), Wait::ForExit), 0);
        EXPECT_EQ(recorded(), "done\n");
        EXPECT_EQ(processes.run(Via::Shell, "\"" + odd.string() + "\"", Wait::ForExit), 0);
    }
}

TEST_F(InstalledTest, AProgramRunsFromItsRealFileWithTheNameItWasGivenAsArgumentZero) {
    const auto real = m_home->root() / "home/.local/share/torbrowser/Browser/start-tor-browser";
    write_file(real, "#!/bin/sh\nprintf '%s\\n' \"$0\" done > \"$ARGS_OUT\"\n", 0755);
    const auto link = m_home->programs() / "tor";
    fs::create_directories(link.parent_path());
    fs::create_symlink(real, link);
    const auto launch = command_launch(link.string());
    EXPECT_EQ(launch.argv, Args{link.string()});
    EXPECT_EQ(launch.program, real.string());
    // The file that was checked is the one executed (a script's $0), whatever the link says
    // by then.
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, link.string(), Wait::ForExit), 0);
    EXPECT_EQ(recorded(), real.string() + "\ndone\n");
}

TEST_F(InstalledTest, AnInstalledProgramThatCanBeChangedByOthersIsOpenedNotRun) {
    program("xdg-open");
    only_our_programs_in_path();
    const auto vlc = installed("vlc", k_planted);
    const auto entry = m_home->entries() / "firefox.desktop";
    write_file(entry, "[Desktop Entry]\nExec=" + vlc.string() + "\n");
    ::chmod(m_home->programs().c_str(), 0777);
    ::chmod(m_home->entries().c_str(), 0777);
    PosixProcesses processes;
    EXPECT_EQ(command_launch(vlc.string()).argv, (Args{"xdg-open", vlc.string()}));
    EXPECT_EQ(processes.run(Via::Shell, "\"" + vlc.string() + "\"", Wait::ForExit), 0);
    EXPECT_EQ(recorded(), vlc.string() + "\ndone\n");
    EXPECT_THROW(processes.run(Via::Shell, "\"" + entry.string() + "\"", Wait::ForExit),
                 std::runtime_error);
    EXPECT_FALSE(pwned());
}

TEST_F(InstalledTest, AnInstalledProgramOrEntryOfAnotherUserIsNotRun) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    program("xdg-open");
    only_our_programs_in_path();
    const auto vlc = installed("vlc", k_planted);
    const auto entry = m_home->entries() / "firefox.desktop";
    write_file(entry, "[Desktop Entry]\nExec=" + vlc.string() + "\n");
    ASSERT_EQ(::chown(vlc.c_str(), 12345, -1), 0);
    ASSERT_EQ(::chown(m_home->entries().c_str(), 12345, -1), 0);
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, "\"" + vlc.string() + "\"", Wait::ForExit), 0);
    EXPECT_EQ(recorded(), vlc.string() + "\ndone\n");
    EXPECT_THROW(processes.run(Via::Shell, "\"" + entry.string() + "\"", Wait::ForExit),
                 std::runtime_error);
    EXPECT_FALSE(pwned());
}

TEST_F(InstalledTest, ExitStatusWhenWaitingAndZeroAtOnceWhenNot) {
    const auto prog = installed("ends");
    testing::ScopedEnv status("EXIT_WITH", "7");
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, prog.string(), Wait::ForExit), 7);

    const auto slow = installed("slow", "#!/bin/sh\nsleep 2\nexit 3\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(processes.run(Via::Direct, slow.string(), Wait::NoWait), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(InstalledTest, AProgramThatCannotStartThrows) {
    only_our_programs_in_path();
    PosixProcesses processes;
    const auto broken = installed("broken", "#!/no/such/interpreter\n");
    EXPECT_THROW(processes.run(Via::Direct, broken.string(), Wait::ForExit), std::runtime_error);
    EXPECT_THROW(processes.run(Via::Shell, "", Wait::NoWait), std::runtime_error);
}

TEST_F(InstalledTest, ARecordedPathWithShellCharactersStartsAsOneArgumentAndCountsAsOpened) {
    // As a launcher worker runs a recorded path: in double quotes, waiting only for the start.
    const auto odd = installed("it's \"a\" & b; $(touch pwned) `x` app $HOME",
                               "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$ARGS_OUT\"; echo done "
                               ">> \"$ARGS_OUT\"\nsleep 30\n");
    PosixProcesses processes;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(processes.run(Via::Shell, "\"" + odd.string() + "\"", Wait::Started), 0);
    // Opened once the grace period has passed, long before the program ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(recorded(), odd.string() + "\ndone\n");
    EXPECT_FALSE(fs::exists(m_home->programs() / "pwned"));
}

TEST_F(InstalledTest, AProgramThatFailsAtOnceGivesItsStatus) {
    const auto prog = installed("fails", "#!/bin/sh\nexit 4\n");
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, "\"" + prog.string() + "\"", Wait::Started), 4);
}

TEST_F(InstalledTest, ADesktopEntryRunsItsExecLineWithoutFieldCodes) {
    const auto prog = m_dir.path() / "bin dir" / "viewer";
    write_file(prog, k_record_args, 0755);
    const auto entry = m_home->entries() / "viewer.desktop";
    write_file(entry, "[Desktop Action New]\nExec=wrong\n[Desktop Entry]\nName=Viewer\nExec=\"" +
                          prog.string() +
                          "\" --title \"a \\\\\"b\\\\\" \\\\$c;&\" %U 100%% --x=%f\\s2\n");
    EXPECT_EQ(read_desktop_entry(entry.string()).exec,
              (Args{prog.string(), "--title", "a \"b\" $c;&", "100%", "--x=", "2"}));
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, "\"" + entry.string() + "\"", Wait::ForExit), 0);
    EXPECT_EQ(recorded(), "--title\na \"b\" $c;&\n100%\n--x=\n2\ndone\n");
}

// The desktop entry rules, on an entry in ~/.local/share/applications started with the
// working folder @WORK@, which holds a program named "tool" (and sub/tool) that must never
// run. In the texts, @BIN@ is the folder of our programs: @BIN@/tool writes its working folder
// and its arguments; @TERMS@ holds a stand-in x-terminal-emulator and @GNOME@ a stand-in
// gnome-terminal, each writing its name and arguments; @HERE@ is another folder.
struct EntryRow {
    const char* what;
    const char* entry;     // the lines after "[Desktop Entry]"
    const char* path;      // PATH
    const char* expected;  // what is recorded; null: refused, nothing runs
};

const EntryRow k_entry_rows[] = {
    {"a bare name found in PATH", "Exec=tool --a %U\n", "@BIN@", "@WORK@\n--a\ndone\n"},
    {"an absolute path", "Exec=@BIN@/tool b\n", "", "@WORK@\nb\ndone\n"},
    {"a relative path", "Exec=./tool\n", "@BIN@", nullptr},
    {"a relative path into a subfolder", "Exec=sub/tool\n", "@BIN@", nullptr},
    {"a bare name found only through PATH '.'", "Exec=tool\n", ".", nullptr},
    {"a bare name found only through an empty PATH entry", "Exec=tool\n", ":/nonexistent", nullptr},
    {"a bare name not installed", "Exec=nothing-here\n", "@BIN@", nullptr},
    {"TryExec not installed", "TryExec=nothing-here\nExec=tool\n", "@BIN@", nullptr},
    {"TryExec as a relative path", "TryExec=./tool\nExec=tool\n", "@BIN@", nullptr},
    {"TryExec installed", "TryExec=tool\nExec=tool c\n", "@BIN@", "@WORK@\nc\ndone\n"},
    {"Hidden=true", "Hidden=true\nExec=tool\n", "@BIN@", nullptr},
    {"Hidden=false", "Hidden=false\nExec=tool d\n", "@BIN@", "@WORK@\nd\ndone\n"},
    {"Path", "Path=@HERE@\nExec=tool e\n", "@BIN@", "@HERE@\ne\ndone\n"},
    {"a relative Path", "Path=sub\nExec=tool\n", "@BIN@", nullptr},
    {"Terminal=true", "Terminal=true\nExec=tool f \"g h\"\n", "@BIN@:@TERMS@:@GNOME@",
     "x-terminal-emulator\n-e\n@BIN@/tool\nf\ng h\ndone\n"},
    {"Terminal=true with GNOME's terminal only", "Terminal=true\nExec=tool f\n", "@BIN@:@GNOME@",
     "gnome-terminal\n--\n@BIN@/tool\nf\ndone\n"},
    {"Terminal=true with no terminal installed", "Terminal=true\nExec=tool\n", "@BIN@", nullptr},
    {"a localised Exec", "Exec[de]=@WORK@/tool\nExec = tool i\n", "@BIN@", "@WORK@\ni\ndone\n"},
    {"only a localised Exec", "Exec[de]=@BIN@/tool\n", "@BIN@", nullptr},
};

// Names the row in test output.
void PrintTo(const EntryRow& row, std::ostream* os) {
    *os << row.what;
}

class DesktopEntryTest : public InstalledTest, public ::testing::WithParamInterface<EntryRow> {
  protected:
    std::string filled(std::string text) const {
        for (const auto& [name, folder] :
             {std::pair{"@BIN@", m_bin}, std::pair{"@WORK@", m_work}, std::pair{"@TERMS@", m_terms},
              std::pair{"@GNOME@", m_gnome}, std::pair{"@HERE@", m_here}}) {
            const std::string_view placeholder = name;
            for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;) {
                text.replace(at, placeholder.size(), folder.string());
                at += folder.string().size();
            }
        }
        return text;
    }
    fs::path m_work = m_dir.path() / "work";
    fs::path m_terms = m_dir.path() / "terms";
    fs::path m_gnome = m_dir.path() / "gnome";
    fs::path m_here = m_dir.path() / "here";
};

TEST_P(DesktopEntryTest, FollowsTheDesktopEntryRules) {
    const EntryRow& row = GetParam();
    const std::string writes_folder_and_args =
        "#!/bin/sh\npwd >> \"$ARGS_OUT\"\n" + k_record_args.substr(k_record_args.find('\n') + 1);
    write_file(m_bin / "tool", writes_folder_and_args, 0755);
    write_file(m_terms / "x-terminal-emulator",
               "#!/bin/sh\necho x-terminal-emulator >> \"$ARGS_OUT\"\n" +
                   k_record_args.substr(k_record_args.find('\n') + 1),
               0755);
    write_file(m_gnome / "gnome-terminal",
               "#!/bin/sh\necho gnome-terminal >> \"$ARGS_OUT\"\n" +
                   k_record_args.substr(k_record_args.find('\n') + 1),
               0755);
    write_file(m_work / "tool", k_planted, 0755);
    write_file(m_work / "sub" / "tool", k_planted, 0755);
    fs::create_directories(m_here);
    const auto entry = m_home->entries() / "tool.desktop";
    write_file(entry, "[Desktop Entry]\nType=Application\n" + filled(row.entry));

    testing::ScopedEnv path("PATH", filled(row.path));
    PosixProcesses processes;
    const auto cwd = fs::current_path();
    fs::current_path(m_work);
    std::optional<int> status;
    std::string refusal;
    try {
        status = processes.run(Via::Shell, "\"" + entry.string() + "\"", Wait::ForExit);
    } catch (const std::runtime_error& e) {
        refusal = e.what();
    }
    fs::current_path(cwd);

    if (row.expected) {
        EXPECT_EQ(status, 0) << refusal;
        EXPECT_EQ(recorded(), filled(row.expected));
    } else {
        EXPECT_EQ(status, std::nullopt);
        EXPECT_FALSE(fs::exists(m_out));
    }
    EXPECT_FALSE(fs::exists(m_work / "pwned"));
    EXPECT_FALSE(pwned());
}

TEST_F(InstalledTest, AnEntryForATerminalSaysWhichTerminalsItTried) {
    only_our_programs_in_path();
    write_file(m_bin / "tool", k_record_args, 0755);
    const auto entry = m_home->entries() / "tool.desktop";
    write_file(entry, "[Desktop Entry]\nTerminal=true\nExec=tool\n");
    try {
        command_launch(entry.string());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  entry.string() +
                      " runs in a terminal and no terminal emulator is installed (tried "
                      "x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal, "
                      "mate-terminal, xterm)");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DesktopEntryTest, ::testing::ValuesIn(k_entry_rows),
                         [](const ::testing::TestParamInfo<EntryRow>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace mavu::linux_backend
