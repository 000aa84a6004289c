#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/paths.h"
#include "platform/win/utf16.h"

namespace mavu::platform {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The folder the system names for `id` (the user's application data folders), UTF-8.
std::string known_folder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = win::utf8_of(path);
    CoTaskMemFree(path);
    return folder;
}

// %VARIABLE%\Mavu when the variable holds an absolute path, else below the known folder: the
// variable is what a user can point elsewhere, as XDG_* is on Linux.
std::string mavu_folder(const EnvLookup& env, const char* variable, const KNOWNFOLDERID& id) {
    if (const char* set = env(variable); set && is_absolute_path(set))
        return join_path(set, "Mavu");
    const std::string folder = known_folder(id);
    if (folder.empty()) return {};
    return join_path(folder, "Mavu");
}

// The folder part of a path: everything before its last separator.
std::string parent_of(const std::string& path) {
    const auto last = path.find_last_of("\\/");
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

}  // namespace

const char* process_environment(const char* name) {
    // getenv would give the text in the ANSI code page; the wide environment holds all of it.
    const std::wstring wide_name = win::utf16_of(name);
    std::wstring value(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
            value.clear();
            break;
        }
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.resize(length);  // the size asked for, with its terminating zero
    }
    // The text is kept per name, so that the pointer stays valid as getenv's does; a variable
    // set again gets a new text and the old one is freed only when it is replaced.
    std::string utf8 = win::utf8_of(value);
    static std::mutex lock;
    static std::map<std::string, std::string> kept;
    const std::lock_guard guard(lock);
    std::string& text = kept[name];
    if (text != utf8) text = std::move(utf8);
    return text.c_str();
}

std::string config_folder(const EnvLookup& env) {
    return mavu_folder(env, "APPDATA", FOLDERID_RoamingAppData);
}

std::string cache_folder(const EnvLookup& env) {
    return mavu_folder(env, "LOCALAPPDATA", FOLDERID_LocalAppData);
}

std::string data_folder(const EnvLookup& env) {
    return config_folder(env);
}

std::string executable_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that filled the buffer may have been cut: ask again with a larger one.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
    return parent_of(win::utf8_of(path));
}

std::string installed_data_folder() {
    const std::string folder = executable_folder();
    if (folder.empty()) return {};
    return join_path(join_path(parent_of(folder), "share"), "mavu");
}

std::string user_working_folder(const EnvLookup& env) {
    return cache_folder(env);
}

std::string leave_installation_folder(const EnvLookup& env) {
    namespace fs = std::filesystem;
    const std::string exe_folder = executable_folder();
    if (exe_folder.empty()) return {};
    std::error_code ec;
    if (!fs::is_directory(win::utf16_of(installed_data_folder()), ec)) return {};
    const std::wstring current = fs::current_path().wstring();
    const std::wstring exe = win::utf16_of(exe_folder);
    const std::wstring root = win::utf16_of(parent_of(exe_folder));
    auto same = [&](const std::wstring& folder) {
        return fs::equivalent(current, folder, ec) && !ec;
    };
    if (!same(exe) && !same(root)) return {};
    const std::string folder = user_working_folder(env);
    if (folder.empty()) return {};
    fs::create_directories(win::utf16_of(folder));
    fs::current_path(win::utf16_of(folder));
    return folder;
}

bool is_absolute_path(std::string_view path) {
    // "\\server\share" and "\\?\C:\..." as well as "//server/share".
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return true;
    const auto letter = static_cast<unsigned char>(path.empty() ? 0 : path[0]);
    const bool drive = path.size() >= 3 &&
                       ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
                       path[1] == ':';
    return drive && is_separator(path[2]);
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !is_separator(path.back())) path += '\\';
    path += name;
    return path;
}

}  // namespace mavu::platform
