// Starting programs on Windows: command lines that hand each argument over exactly, exit
// statuses, the grace period, files opened as the shell opens them, and the fixed commands.

#include "platform/win/processes_win.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/win/utf16.h"
#include "win_test_support.h"

namespace mavu::platform::win {
namespace {

using platform::Via;
using platform::Wait;
using test::ScopedVariable;
using test::ScratchFolder;

// The records the stand-in wrote: the folder it ran in, then its arguments.
std::vector<std::string> records(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t colon = text.find(':', at);
        const std::size_t size = std::stoul(text.substr(at, colon - at));
        out.push_back(text.substr(colon + 1, size));
        at = colon + 1 + size + 1;
    }
    return out;
}

class StandIn : public ::testing::Test {
  protected:
    StandIn()
        : m_folder(L"processes"),
          m_output(m_folder / L"echo.txt"),
          m_file(L"MAVU_ECHO_FILE", m_output),
          m_program(test::program_beside(L"mavu_argv_echo.exe")) {}

    // The stand-in's records once it has written them, or nothing.
    std::vector<std::string> output() const {
        const std::string text = test::read_file(m_output);
        return text.empty() ? std::vector<std::string>() : records(text);
    }

    ScratchFolder m_folder;
    std::wstring m_output;
    ScopedVariable m_file;
    std::wstring m_program;
};

TEST(CommandLine, ArgumentsAreQuotedAsTheRuntimeSplitsThem) {
    struct Case {
        std::vector<std::string> argv;
        std::wstring line;
    };
    const Case cases[] = {
        {{"C:\\p.exe"}, L"\"C:\\p.exe\""},
        {{"p", "plain", "/s"}, L"\"p\" plain /s"},
        {{"p", ""}, L"\"p\" \"\""},
        {{"p", "two words"}, L"\"p\" \"two words\""},
        {{"p", "tab\there"}, L"\"p\" \"tab\there\""},
        {{"p", "say \"hi\""}, L"\"p\" \"say \\\"hi\\\"\""},
        {{"p", "C:\\dir\\"}, L"\"p\" C:\\dir\\"},
        {{"p", "C:\\my dir\\"}, L"\"p\" \"C:\\my dir\\\\\""},
        {{"p", "a\\\\\"b"}, L"\"p\" \"a\\\\\\\\\\\"b\""},
        {{"p", "a\\b c"}, L"\"p\" \"a\\b c\""},
        {{"p", "&|^%<>!"}, L"\"p\" &|^%<>!"},
        {{"p", "é Ж 🎵"}, L"\"p\" \"é Ж \U0001F3B5\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8_of(c.line));
        EXPECT_EQ(command_line(c.argv), c.line);
    }
}

// What the program receives is what was given, whatever the characters: the runtime of the
// program started splits the line back into the same arguments.
TEST_F(StandIn, EveryArgumentArrivesExactly) {
    const std::vector<std::string> table = {
        "plain",
        "",
        "two words",
        "  leading and trailing  ",
        "tab\there",
        "say \"hi\"",
        "\"",
        "\"\"",
        "\\",
        "\\\\",
        "C:\\dir\\",
        "C:\\my dir\\",
        "a\\\\\"b",
        "a\\b\\\\c",
        "trailing backslashes \\\\\\",
        "& | ^ % < > ! \" '",
        "%PATH% !PATH! ^& ^^",
        "x & calc.exe",
        "\"&calc\"",
        "line\nbreak",
        "é Ж 🎵",
    };
    std::vector<std::string> argv = {utf8_of(m_program)};
    argv.insert(argv.end(), table.begin(), table.end());
    EXPECT_EQ(start_program(m_program, argv).wait(Wait::ForExit), 0);
    const auto got = output();
    ASSERT_EQ(got.size(), table.size() + 1);
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(got[i + 1], table[i]) << i;
}

TEST_F(StandIn, TheExitStatusComesBackWhenWaitedFor) {
    for (const wchar_t* status : {L"0", L"1", L"7", L"255", L"-1"}) {
        ScopedVariable set(L"MAVU_ECHO_STATUS", status);
        WinProcesses processes;
        const std::string command = "\"" + utf8_of(m_program) + "\"";
        const int want = std::stoi(status);
        EXPECT_EQ(processes.run(Via::Direct, command, Wait::ForExit), want);
        EXPECT_EQ(processes.run(Via::Shell, command, Wait::ForExit), want);
        // Ending within the grace period is not being opened: its status counts.
        EXPECT_EQ(processes.run(Via::Direct, command, Wait::Started), want);
    }
}

TEST_F(StandIn, AProgramStillRunningAfterTheGracePeriodCountsAsOpened) {
    ScopedVariable status(L"MAVU_ECHO_STATUS", L"3");
    ScopedVariable sleep(L"MAVU_ECHO_SLEEP_MS", L"3000");
    WinProcesses processes(0.3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(processes.run(Via::Direct, utf8_of(m_program), Wait::Started), 0);
    EXPECT_EQ(processes.run(Via::Direct, utf8_of(m_program), Wait::NoWait), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(2500));
}

// The walk records "/folder\name" on the current drive; the launcher hands it over in quotes.
TEST_F(StandIn, TheWalksPathFormRunsTheFileOnTheCurrentDrive) {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    ASSERT_EQ(std::towupper(folder[0]), std::towupper(m_program[0])) << "same drive";
    std::string path = utf8_of(m_program.substr(2));  // "\folder\name"
    path[0] = '/';
    ScopedVariable status(L"MAVU_ECHO_STATUS", L"5");
    EXPECT_EQ(WinProcesses().run(Via::Shell, "\"" + path + "\"", Wait::ForExit), 5);
    const auto got = output();
    ASSERT_EQ(got.size(), 1u);
    // A program opened through the shell starts in its own folder.
    const std::wstring own = m_program.substr(0, m_program.find_last_of(L'\\'));
    EXPECT_EQ(got[0], utf8_of(own));
}

// A document opens in the program its type names, which gets the document's path.
TEST_F(StandIn, ADocumentOpensInTheProgramItsTypeNames) {
    // Through HKEY_CLASSES_ROOT: Windows keeps a user's types in HKCU\Software\Classes, wine
    // its types in HKLM's only.
    test::RegistryValue type(HKEY_CLASSES_ROOT, L".mavutestdoc", L"", L"Mavu.TestDocument");
    test::RegistryValue command(HKEY_CLASSES_ROOT, L"Mavu.TestDocument\\shell\\open\\command", L"",
                                L"\"" + m_program + L"\" \"%1\"");
    ScopedVariable status(L"MAVU_ECHO_STATUS", L"4");
    const std::wstring document = m_folder / L"film é.mavutestdoc";
    test::write_file(document, "film");
    EXPECT_EQ(WinProcesses().run(Via::Shell, "\"" + utf8_of(document) + "\"", Wait::ForExit), 4);
    const auto got = output();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], utf8_of(document));
}

TEST_F(StandIn, WhatIsNotAFileOrAFixedCommandIsRefused) {
    WinProcesses processes;
    const std::string missing = utf8_of(m_folder / L"absent.exe");
    const std::vector<std::string> refused = {
        "\"" + missing + "\"",
        missing,
        "",
        "\"\"",
        "notepad",
        "cmd /c echo hi",
        utf8_of(m_program) + " & calc.exe",
        "\"" + utf8_of(m_program) + "\" extra",
        "shutdown /a",
        "https://example.org/",  // an address only through the shell
    };
    for (const auto& command : refused) {
        SCOPED_TRACE(command);
        EXPECT_THROW(processes.run(Via::Direct, command, Wait::ForExit), OsError);
    }
    for (const auto& command : std::vector<std::string>(refused.begin(), refused.end() - 1)) {
        SCOPED_TRACE(command);
        EXPECT_THROW(processes.run(Via::Shell, command, Wait::ForExit), OsError);
    }
    // Nothing was started.
    EXPECT_TRUE(output().empty());
    try {
        processes.run(Via::Shell, "\"" + missing + "\"", Wait::ForExit);
    } catch (const OsError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
}

TEST(VocabularyPrograms, FixedCommandsRunTheSystemsOwnPrograms) {
    wchar_t system[MAX_PATH];
    const std::wstring folder(system, GetSystemDirectoryW(system, MAX_PATH));
    struct Case {
        std::string command;
        std::wstring program;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"shutdown /s", L"shutdown.exe", {"/s"}},
        {"shutdown /r", L"shutdown.exe", {"/r"}},
        {"calc.exe", L"calc.exe", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto start = vocabulary_program(c.command);
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(start->program, folder + L"\\" + c.program);
        ASSERT_EQ(start->argv.size(), c.arguments.size() + 1);
        EXPECT_EQ(start->argv[0], utf8_of(start->program));
        EXPECT_EQ(std::vector<std::string>(start->argv.begin() + 1, start->argv.end()),
                  c.arguments);
    }
    for (const char* other : {"shutdown", "shutdown /s /t 0", "Calc.exe", "calc", "", "/s"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(vocabulary_program(other).has_value());
    }
    // The shutdown program is there to be run (wine ships no calculator).
    EXPECT_NE(GetFileAttributesW((folder + L"\\shutdown.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace mavu::platform::win
