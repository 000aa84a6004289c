#include "platform/linux/processes_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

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

const std::array<CommandRow, 3> k_commands = {{
    {"shutdown /s", "power-off", {{"systemctl", "poweroff"}, {"loginctl", "poweroff"}}},
    {"shutdown /r", "reboot", {{"systemctl", "reboot"}, {"loginctl", "reboot"}}},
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

}  // namespace

std::vector<std::string> command_argv(Via via, const std::string& command) {
    for (const auto& row : k_commands)
        if (row.command == command) return installed_program(row);
    if (auto file = existing_file(command)) {
        if (via == Via::Shell && ::access(file->c_str(), X_OK) != 0) return {"xdg-open", *file};
        return {*file};
    }
    // Neither a command of the table nor a file on disk: nothing in the text may choose a
    // program, so it is not split into words and run.
    throw std::runtime_error("not a known command or an existing file: \"" + command + "\"");
}

int PosixProcesses::run(Via via, const std::string& command, platform::Wait wait) {
    const auto argv = command_argv(via, command);
    const pid_t pid = spawn(argv);
    if (wait == platform::Wait::ForExit) return wait_for_exit(pid);
    collect_in_background(pid, argv.front(), m_log);
    return 0;
}

}  // namespace mavu::linux_backend
