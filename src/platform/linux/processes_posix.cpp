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
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/linux/power_logind.h"
#include "platform/linux/spawn_posix.h"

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

}  // namespace

std::vector<std::string> desktop_entry_exec(const std::string& file) {
    std::ifstream in(file);
    bool in_group = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            in_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_group || !line.starts_with("Exec")) continue;
        std::string_view rest = std::string_view(line).substr(4);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (!rest.starts_with('=')) continue;
        rest.remove_prefix(1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        return split_exec(unescape_value(rest));
    }
    return {};
}

std::vector<std::string> command_argv(Via via, const std::string& command) {
    for (const auto& row : k_commands)
        if (row.command == command) return installed_program(row);
    if (auto file = existing_file(command)) {
        if (is_desktop_entry(*file)) {
            auto argv = desktop_entry_exec(*file);
            if (argv.empty()) throw std::runtime_error("no Exec line in " + *file);
            return argv;
        }
        if (via == Via::Shell && ::access(file->c_str(), X_OK) != 0) return {"xdg-open", *file};
        return {*file};
    }
    // Neither a command of the table nor a file on disk: nothing in the text may choose a
    // program, so it is not split into words and run.
    throw std::runtime_error("not a known command or an existing file: \"" + command + "\"");
}

int PosixProcesses::run(Via via, const std::string& command, platform::Wait wait) {
    if (const auto action = power_action(command)) {
        // Like the Windows command, it returns once the power-off is scheduled.
        schedule_power(*action, m_announce, [](const std::vector<std::string>& argv) {
            return wait_for_exit(spawn(argv));
        });
        return 0;
    }
    const auto argv = command_argv(via, command);
    const pid_t pid = spawn(argv);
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
    collect_in_background(pid, argv.front(), m_log);
    return 0;
}

}  // namespace mavu::linux_backend
