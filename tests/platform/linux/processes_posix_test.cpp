// Processes and the browser, with programs of our own first in PATH.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/linux/browser_xdg.h"
#include "platform/linux/processes_posix.h"
#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

using platform::Via;
using platform::Wait;
using testing::read_file;
using testing::write_file;

// Writes each of its arguments on a line of its own to the file named by $ARGS_OUT, then ends
// with the status given by $EXIT_WITH (0 when unset). Shell built-ins only: PATH may be empty.
const std::string k_record_args =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$ARGS_OUT\"; done\n"
    "printf 'done\\n' >> \"$ARGS_OUT\"\n"
    "exit ${EXIT_WITH:-0}\n";

class ProgramsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_bin = m_dir.path() / "bin";
        m_out = m_dir.path() / "args.txt";
    }
    // A program of ours that records its arguments, under the given name in bin/.
    std::filesystem::path program(const std::string& name) {
        const auto path = m_bin / name;
        write_file(path, k_record_args, 0755);
        return path;
    }
    std::string recorded(double seconds = 5.0) {
        testing::wait_until([&] { return read_file(m_out).ends_with("done\n"); }, seconds);
        return read_file(m_out);
    }

    testing::TempDir m_dir;
    std::filesystem::path m_bin, m_out;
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
    EXPECT_EQ(command_argv(Via::Direct, "calc.exe"), (std::vector<std::string>{"kcalc"}));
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
        command_argv(Via::Direct, "calc.exe");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "no calculator program is installed (tried gnome-calculator, kcalc, mate-calc, "
                  "galculator, qalculate-gtk, xcalc)");
    }
}

TEST_F(ProgramsTest, APathFullOfShellCharactersRunsAsItIsWithNoArguments) {
    // The path is one argument, whole: none of its characters means anything.
    for (const char* name : {"we$ird;name & (1) `x`.sh", "my prog \"q\" ; & $HOME 'a'|b.sh"}) {
        SCOPED_TRACE(name);
        const auto odd = program(name);
        ::setenv("ARGS_OUT", m_out.c_str(), 1);
        std::filesystem::remove(m_out);
        PosixProcesses processes;
        EXPECT_EQ(command_argv(Via::Shell, odd.string()), std::vector<std::string>{odd.string()});
        EXPECT_EQ(processes.run(Via::Shell, odd.string(), Wait::ForExit), 0);
        EXPECT_EQ(recorded(), "done\n");
        EXPECT_EQ(processes.run(Via::Shell, "\"" + odd.string() + "\"", Wait::ForExit), 0);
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
        EXPECT_THROW(command_argv(Via::Shell, text), std::runtime_error);
        EXPECT_THROW(processes.run(Via::Direct, text, Wait::ForExit), std::runtime_error);
    }
    EXPECT_FALSE(std::filesystem::exists(m_out));
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST_F(ProgramsTest, ARelativePathBecomesAbsolute) {
    // A document named like an option reaches xdg-open as a path, not as a flag.
    program("xdg-open");
    only_our_programs_in_path();
    write_file(m_dir.path() / "--help", "text");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.path());
    const auto argv = command_argv(Via::Shell, "--help");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(argv, (std::vector<std::string>{"xdg-open", (m_dir.path() / "--help").string()}));
}

TEST_F(ProgramsTest, ExitStatusWhenWaitingAndZeroAtOnceWhenNot) {
    const auto prog = program("ends");
    ::setenv("ARGS_OUT", m_out.c_str(), 1);
    testing::ScopedEnv status("EXIT_WITH", "7");
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, prog.string(), Wait::ForExit), 7);

    const auto slow = m_bin / "slow";
    write_file(slow, "#!/bin/sh\nsleep 2\nexit 3\n", 0755);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(processes.run(Via::Direct, slow.string(), Wait::NoWait), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(ProgramsTest, WindowsSeparatorsAndDocumentsWithTheirApplication) {
    program("xdg-open");
    only_our_programs_in_path();
    const auto song = m_dir.path() / "Music" / "song one.mp3";
    write_file(song, "ID3");
    std::string windows_form = song.string();
    std::replace(windows_form.begin() + 1, windows_form.end(), '/', '\\');
    // A document goes to the application associated with it; run directly it is not a program.
    EXPECT_EQ(command_argv(Via::Shell, windows_form),
              (std::vector<std::string>{"xdg-open", song.string()}));
    EXPECT_EQ(command_argv(Via::Direct, song.string()), (std::vector<std::string>{song.string()}));
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, windows_form, Wait::ForExit), 0);
    EXPECT_EQ(recorded(), song.string() + "\ndone\n");
}

TEST_F(ProgramsTest, AProgramThatCannotStartThrows) {
    only_our_programs_in_path();
    PosixProcesses processes;
    const auto broken = m_bin / "broken";
    write_file(broken, "#!/no/such/interpreter\n", 0755);
    EXPECT_THROW(processes.run(Via::Direct, broken.string(), Wait::ForExit), std::runtime_error);
    EXPECT_THROW(processes.run(Via::Shell, "", Wait::NoWait), std::runtime_error);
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

class LaunchTest : public ::testing::Test {
  protected:
    std::string recorded() {
        testing::wait_until([&] { return read_file(m_out).ends_with("done\n"); }, 5.0);
        return read_file(m_out);
    }
    testing::TempDir m_dir;
    std::filesystem::path m_out = m_dir.path() / "args.txt";
    testing::ScopedEnv m_args_out{"ARGS_OUT", m_out.string()};
};

TEST_F(LaunchTest, ARecordedPathWithShellCharactersStartsAsOneArgumentAndCountsAsOpened) {
    // As a launcher worker runs a recorded path: in double quotes, waiting only for the start.
    const auto odd = m_dir.path() / "it's \"a\" & b; $(touch pwned) `x`" / "app $HOME";
    write_file(odd,
               "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$ARGS_OUT\"; echo done >> "
               "\"$ARGS_OUT\"\nsleep 30\n",
               0755);
    PosixProcesses processes;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(processes.run(Via::Shell, "\"" + odd.string() + "\"", Wait::Started), 0);
    // Opened once the grace period has passed, long before the program ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(recorded(), odd.string() + "\ndone\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "pwned"));
}

TEST_F(LaunchTest, AProgramThatFailsAtOnceGivesItsStatus) {
    const auto prog = m_dir.path() / "fails";
    write_file(prog, "#!/bin/sh\nexit 4\n", 0755);
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, "\"" + prog.string() + "\"", Wait::Started), 4);
}

TEST_F(LaunchTest, ADesktopEntryRunsItsExecLineWithoutFieldCodes) {
    const auto prog = m_dir.path() / "bin dir" / "viewer";
    write_file(prog,
               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$ARGS_OUT\"; done\n"
               "echo done >> \"$ARGS_OUT\"\n",
               0755);
    const auto entry = m_dir.path() / "applications" / "viewer.desktop";
    write_file(entry, "[Desktop Action New]\nExec=wrong\n[Desktop Entry]\nName=Viewer\nExec=\"" +
                          prog.string() +
                          "\" --title \"a \\\\\"b\\\\\" \\\\$c;&\" %U 100%% --x=%f\\s2\n");
    EXPECT_EQ(
        desktop_entry_exec(entry.string()),
        (std::vector<std::string>{prog.string(), "--title", "a \"b\" $c;&", "100%", "--x=", "2"}));
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, "\"" + entry.string() + "\"", Wait::ForExit), 0);
    EXPECT_EQ(recorded(), "--title\na \"b\" $c;&\n100%\n--x=\n2\ndone\n");
}

}  // namespace
}  // namespace mavu::linux_backend
