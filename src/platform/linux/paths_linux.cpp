/*
 * Works out the program's folders on Linux as strings and creates nothing on disk. The per-user
 * folders come from environment variables, read through the lookup the caller passes; the
 * installed ones come from the running executable's own location. An empty string means the folder
 * is not known.
 */
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace mavu::platform {
namespace {

// The XDG base-directory rules: the variable when it holds an absolute path (a relative one is
// ignored), else the folder below $HOME.
std::string xdg_folder(const EnvLookup& env, const char* variable, std::string_view below_home) {
    // With XDG_CONFIG_HOME=/cfg the result is /cfg/mavu; with it unset, empty or relative and
    // HOME=/home/u it is /home/u/.config/mavu.
    if (const char* xdg = env(variable); xdg && is_absolute_path(xdg))
        return join_path(xdg, "mavu");
    const char* home = env("HOME");
    // Without this check an empty HOME would give a folder at the root, "/.config/mavu".
    if (!home || home[0] == '\0') return {};
    return join_path(join_path(home, below_home), "mavu");
}

}  // namespace

const char* process_environment(const char* name) {
    return std::getenv(name);
}

std::string config_folder(const EnvLookup& env) {
    return xdg_folder(env, "XDG_CONFIG_HOME", ".config");
}

std::string cache_folder(const EnvLookup& env) {
    return xdg_folder(env, "XDG_CACHE_HOME", ".cache");
}

std::string data_folder(const EnvLookup& env) {
    return xdg_folder(env, "XDG_DATA_HOME", ".local/share");
}

std::string executable_folder() {
    std::error_code ec;
    // The kernel's link names the running binary whatever the working folder or argv[0].
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string installed_data_folder() {
    const std::string folder = executable_folder();
    if (folder.empty()) return {};
    // For a program in /usr/bin this is /usr/share/mavu.
    return (std::filesystem::path(folder).parent_path() / "share" / "mavu").string();
}

std::string user_working_folder(const EnvLookup&) {
    return {};
}

std::string leave_installation_folder(const EnvLookup&) {
    return {};
}

bool is_absolute_path(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

}  // namespace mavu::platform
