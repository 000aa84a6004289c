// Processes and the browser, with programs of our own first in PATH.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/linux/browser_xdg.h"
#include "platform/linux/processes_posix.h"
#include "platform/linux/spawn_posix.h"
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
    program("systemctl");
    program("kcalc");
    only_our_programs_in_path();
    EXPECT_EQ(command_argv(Via::Shell, "shutdown /s"),
              (std::vector<std::string>{"systemctl", "poweroff"}));
    EXPECT_EQ(command_argv(Via::Shell, "shutdown /r"),
              (std::vector<std::string>{"systemctl", "reboot"}));
    EXPECT_EQ(command_argv(Via::Direct, "calc.exe"), (std::vector<std::string>{"kcalc"}));

    // The power-off and reboot requests really reach the program that serves them (ours,
    // here), each as its own argument vector.
    PosixProcesses processes;
    EXPECT_EQ(processes.run(Via::Shell, "shutdown /s", Wait::ForExit), 0);
    EXPECT_EQ(recorded(), "poweroff\ndone\n");
    EXPECT_EQ(processes.run(Via::Shell, "shutdown /r", Wait::ForExit), 0);
    EXPECT_EQ(recorded(), "poweroff\ndone\nreboot\ndone\n");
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

// PATH entries that are empty or relative stand for the working folder, where a program of
// the same name waits; spawn() and find_program() take programs from absolute folders only.
TEST_F(ProgramsTest, NoProgramComesFromTheWorkingFolder) {
    namespace fs = std::filesystem;
    using Args = std::vector<std::string>;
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
    EXPECT_FALSE(fs::exists(m_dir.path() / "pwned"));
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
