#include "platform/linux/processes_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/linux/power_logind.h"
#include "platform/linux/spawn_posix.h"
#include "platform/linux/trusted_places.h"

namespace mavu::linux_backend {
namespace {

using platform::Via;

// The program's commands and what serves each on a Linux desktop; the first installed program
// of a row is used.
struct CommandRow {
    std::string_view command;
    std::string_view what;
    std::initializer_list<std::initializer_list<const char*>> programs;
};

// The power commands are not here: they are scheduled after a grace period (power_logind.h).
const std::array<CommandRow, 1> k_commands = {{
    {"calc.exe",
     "calculator",
     {{"gnome-calculator"},
      {"kcalc"},
      {"mate-calc"},
      {"galculator"},
      {"qalculate-gtk"},
      {"xcalc"}}},
}};

// Terminal emulators for Terminal=true entries, in the order they are tried, and the option
// after which each takes the program and its arguments as separate arguments.
// x-terminal-emulator is the desktop's chosen one on Debian and its derivatives.
struct TerminalRow {
    const char* program;
    const char* run_option;
};

constexpr std::array<TerminalRow, 6> k_terminals = {{
    {"x-terminal-emulator", "-e"},
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},
    {"xterm", "-e"},
}};

std::vector<std::string> installed_program(const CommandRow& row) {
    std::string tried;
    for (const auto& program : row.programs) {
        const char* name = *program.begin();
        if (find_program(name)) return {program.begin(), program.end()};
        if (!tried.empty()) tried += ", ";
        tried += name;
    }
    throw std::runtime_error("no " + std::string(row.what) + " program is installed (tried " +
                             tried + ")");
}

bool is_file(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The command as a path of an existing file, if it is one. The interpreter accepted the path
// in double quotes, and the program's paths may be written with "\" separators. A relative
// path is made absolute so that a name starting with "-" cannot read as an option.
std::optional<std::string> existing_file(std::string command) {
    if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
        command = command.substr(1, command.size() - 2);
    if (!is_file(command)) {
        std::replace(command.begin(), command.end(), '\\', '/');
        if (!is_file(command)) return std::nullopt;
    }
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(command, ec);
    return ec ? command : absolute.string();
}

// Desktop Entry string values: \s, \n, \t, \r and \\.
std::string unescape_value(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 's'   ? ' '
               : next == 'n' ? '\n'
               : next == 't' ? '\t'
               : next == 'r' ? '\r'
                             : next;
    }
    return out;
}

// Exec arguments: blanks separate, double quotes group, and inside quotes a backslash keeps ",
// `, $ and \ literal. A field code is dropped; an argument that was only a field code goes.
std::vector<std::string> split_exec(std::string_view line) {
    std::vector<std::string> args;
    std::string arg;
    bool in_arg = false, quoted = false, had_code = false;
    const auto finish = [&] {
        if (in_arg && !(had_code && arg.empty())) args.push_back(arg);
        arg.clear();
        in_arg = had_code = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch == '"') {
                quoted = false;
            } else if (ch == '\\' && i + 1 < line.size()) {
                arg += line[++i];
            } else {
                arg += ch;
            }
            continue;
        }
        if (ch == ' ' || ch == '\t') {
            finish();
            continue;
        }
        in_arg = true;
        if (ch == '"') {
            quoted = true;
        } else if (ch == '%' && i + 1 < line.size()) {
            if (line[++i] == '%')
                arg += '%';
            else
                had_code = true;
        } else {
            arg += ch;
        }
    }
    finish();
    return args;
}

bool is_desktop_entry(const std::string& path) {
    return path.ends_with(".desktop");
}

bool is_executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The Exec program of a trusted entry: an absolute path, or a bare name in PATH's absolute
// folders. A relative path would pick the program by the assistant's working folder.
std::string entry_program(const std::string& name, const std::string& entry) {
    if (name.find('/') != std::string::npos && name.front() != '/')
        throw std::runtime_error("the program of " + entry + " is a relative path: " + name);
    if (auto found = find_program(name)) return *found;
    throw std::runtime_error("the program of " + entry + " is not installed: " + name);
}

// The program and its arguments run inside the first terminal emulator installed.
Launch in_terminal(Launch launch, const std::string& entry) {
    std::string tried;
    for (const auto& row : k_terminals) {
        if (auto terminal = find_program(row.program)) {
            std::vector<std::string> argv = {row.program, row.run_option, launch.program};
            argv.insert(argv.end(), launch.argv.begin() + 1, launch.argv.end());
            return {std::move(argv), *terminal, std::move(launch.folder)};
        }
        if (!tried.empty()) tried += ", ";
        tried += row.program;
    }
    throw std::runtime_error(
        entry + " runs in a terminal and no terminal emulator is installed (tried " + tried + ")");
}

Launch entry_launch(const std::string& file) {
    const auto real = trusted_launcher(file);
    if (!real)
        throw std::runtime_error(file +
                                 " is not in an applications folder that only root or this user "
                                 "can change");
    const auto entry = read_desktop_entry(*real);
    if (entry.hidden) throw std::runtime_error(file + " is hidden");
    if (!entry.try_exec.empty() && !find_program(entry.try_exec))
        throw std::runtime_error("the TryExec program of " + file +
                                 " is not installed: " + entry.try_exec);
    if (entry.exec.empty()) throw std::runtime_error("no Exec line in " + file);
    if (!entry.folder.empty() && entry.folder.front() != '/')
        throw std::runtime_error("the Path of " + file + " is a relative path: " + entry.folder);
    Launch launch{entry.exec, entry_program(entry.exec.front(), file), entry.folder};
    return entry.terminal ? in_terminal(std::move(launch), file) : launch;
}

}  // namespace

DesktopEntry read_desktop_entry(const std::string& file) {
    DesktopEntry entry;
    std::ifstream in(file);
    bool in_group = false;
    std::set<std::string, std::less<>> seen;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            in_group = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!in_group || line.starts_with('#') || equals == std::string::npos) continue;
        const std::string_view key = trimmed(std::string_view(line).substr(0, equals));
        const std::string value =
            unescape_value(trimmed(std::string_view(line).substr(equals + 1)));
        // A key given twice is a broken entry; the first one counts.
        if (!seen.emplace(key).second) continue;
        if (key == "Exec")
            entry.exec = split_exec(value);
        else if (key == "TryExec")
            entry.try_exec = value;
        else if (key == "Path")
            entry.folder = value;
        else if (key == "Hidden")
            entry.hidden = value == "true";
        else if (key == "Terminal")
            entry.terminal = value == "true";
    }
    return entry;
}

Launch command_launch(const std::string& command) {
    for (const auto& row : k_commands)
        if (row.command == command) return {installed_program(row), {}, {}};
    if (auto file = existing_file(command)) {
        if (is_desktop_entry(*file)) return entry_launch(*file);
        if (auto real = trusted_launcher(*file); real && is_executable(*real))
            return {{*file}, *real, {}};
        // A film, a song or a program outside the places programs are kept in: the desktop's
        // own handler opens it, and nothing here executes it.
        return {{"xdg-open", *file}, {}, {}};
    }
    // Neither a command of the table nor a file on disk: nothing in the text may choose a
    // program, so it is not split into words and run.
    throw std::runtime_error("not a known command or an existing file: \"" + command + "\"");
}

int PosixProcesses::run(Via, const std::string& command, platform::Wait wait) {
    if (const auto action = power_action(command)) {
        // Like the Windows command, it returns once the power-off is scheduled.
        schedule_power(*action, m_announce, [](const std::vector<std::string>& argv) {
            return wait_for_exit(spawn(argv));
        });
        return 0;
    }
    const auto launch = command_launch(command);
    const pid_t pid = spawn(launch);
    if (wait == platform::Wait::ForExit) return wait_for_exit(pid);
    if (wait == platform::Wait::Started) {
        // A program with a window runs until it is closed: it has opened once it has lasted
        // the grace period without failing.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(k_start_grace_seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : status;
            }
            if (r < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    collect_in_background(pid, launch.argv.front(), m_log);
    return 0;
}

}  // namespace mavu::linux_backend
