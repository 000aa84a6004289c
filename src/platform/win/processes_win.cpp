#include "platform/win/processes_win.h"

#include <shellapi.h>

#include <array>
#include <initializer_list>
#include <string_view>

#include "platform/win/browser_win.h"
#include "platform/win/com_scope.h"
#include "platform/win/utf16.h"
#include "platform/win/win_error.h"
#include "platform/win/win_paths.h"

namespace mavu::platform::win {
namespace {

using platform::Via;
using platform::Wait;

// The program's fixed commands and the system program each one runs.
struct CommandRow {
    std::string_view command;
    const wchar_t* program;  // in the system folder
    std::initializer_list<const char*> arguments;
};

const std::array<CommandRow, 3> k_commands = {{
    {"shutdown /s", L"shutdown.exe", {"/s"}},
    {"shutdown /r", L"shutdown.exe", {"/r"}},
    {"calc.exe", L"calc.exe", {}},
}};

std::wstring system_folder() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0 || length >= folder.size()) throw_last_error("GetSystemDirectoryW");
    folder.resize(length);
    return folder;
}

bool needs_quotes(std::wstring_view arg) {
    return arg.empty() || arg.find_first_of(L" \t\n\v\"") != std::wstring_view::npos;
}

void append_argument(std::wstring& line, std::wstring_view arg) {
    if (!needs_quotes(arg)) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and the quote escaped.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// The command as the path of an existing file or folder, made absolute; the interpreter took
// the path in double quotes.
std::wstring existing_path(std::string command) {
    if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
        command = command.substr(1, command.size() - 2);
    if (command.empty() || command.find('"') != std::string::npos)
        throw OsError("not a known command or a file: \"" + command + "\"");
    const std::wstring path = full_path(command);
    if (GetFileAttributesW(extended_path(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        throw_last_error("cannot open \"" + command + "\"");
    return path;
}

}  // namespace

std::wstring command_line(const std::vector<std::string>& argv) {
    std::wstring line;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i == 0) {
            // The runtime reads the program's name up to the next quote, with no escapes; a
            // file name cannot hold a quote.
            line += L'"' + utf16_of(argv[0]) + L'"';
            continue;
        }
        line += L' ';
        append_argument(line, utf16_of(argv[i]));
    }
    return line;
}

std::optional<ProgramStart> vocabulary_program(const std::string& command) {
    for (const auto& row : k_commands) {
        if (row.command != command) continue;
        ProgramStart start{system_folder() + L"\\" + row.program, {}};
        start.argv.push_back(utf8_of(start.program));
        start.argv.insert(start.argv.end(), row.arguments.begin(), row.arguments.end());
        return start;
    }
    return std::nullopt;
}

int Process::wait(Wait wait, double grace_seconds) const {
    if (!m_handle || wait == Wait::NoWait) return 0;
    const DWORD timeout =
        wait == Wait::ForExit ? INFINITE : static_cast<DWORD>(grace_seconds * 1000.0);
    const DWORD result = WaitForSingleObject(m_handle.get(), timeout);
    if (result == WAIT_TIMEOUT) return 0;  // still running after the grace period: opened
    if (result != WAIT_OBJECT_0) throw_last_error("WaitForSingleObject");
    DWORD status = 0;
    if (!GetExitCodeProcess(m_handle.get(), &status)) throw_last_error("GetExitCodeProcess");
    return static_cast<int>(status);
}

Process start_program(const std::wstring& program, const std::vector<std::string>& argv) {
    std::wstring line = command_line(argv);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The program is named, so nothing is looked up; the line is only what it receives.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                        &info))
        throw_last_error("CreateProcessW(" + utf8_of(program) + ")");
    CloseHandle(info.hThread);
    return Process(info.hProcess);
}

Process open_with_shell(const std::wstring& target) {
    const ComScope com(Apartment::Single);
    std::wstring folder;
    if (const auto slash = target.find_last_of(L'\\'); slash != std::wstring::npos)
        folder = target.substr(0, slash + (slash == 2 ? 1 : 0));  // "C:\" keeps its separator
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC: the calling thread may end right after; FLAG_NO_UI: no message box, an error.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = target.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) throw_last_error("ShellExecuteExW(" + utf8_of(target) + ")");
    return Process(info.hProcess);
}

int WinProcesses::run(Via via, const std::string& command, Wait wait) {
    if (const auto start = vocabulary_program(command))
        return start_program(start->program, start->argv).wait(wait, m_grace_seconds);
    if (via == Via::Shell && is_web_address(command))
        return open_with_shell(utf16_of(command)).wait(wait, m_grace_seconds);
    const std::wstring path = existing_path(command);
    if (via == Via::Shell) return open_with_shell(path).wait(wait, m_grace_seconds);
    return start_program(path, {utf8_of(path)}).wait(wait, m_grace_seconds);
}

}  // namespace mavu::platform::win
