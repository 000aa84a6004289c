#pragma once
// The folders the program keeps its files in, and the shape of a path, as the operating system
// has them. One implementation per system (platform/linux/paths_linux.cpp,
// platform/win/paths_win.cpp); paths are UTF-8 text on every system.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace mavu::platform {

/// Looks up an environment variable; nullptr when unset. Tests pass a table of their own.
using EnvLookup = std::function<const char*(const char*)>;

/// The process's own environment, as UTF-8. The text stays valid until the variable is changed.
const char* process_environment(const char* name);

/// The folder of the user's settings: $XDG_CONFIG_HOME/mavu, or $HOME/.config/mavu when
/// XDG_CONFIG_HOME is unset or not absolute (Linux); %APPDATA%\Mavu, or the roaming application
/// data folder the system names when APPDATA is unset or not absolute (Windows). Empty when
/// neither gives a folder.
std::string config_folder(const EnvLookup& env);

/// The folder of files the program can build again (the recogniser's language model):
/// $XDG_CACHE_HOME/mavu, or $HOME/.cache/mavu (Linux); %LOCALAPPDATA%\Mavu, or the local
/// application data folder the system names (Windows). Empty when neither gives a folder.
std::string cache_folder(const EnvLookup& env);

/// The folder of what the user made and cannot be made again (the voice profile):
/// $XDG_DATA_HOME/mavu, or $HOME/.local/share/mavu (Linux); the settings folder (Windows, where
/// the roaming application data holds both). Empty when neither gives a folder.
std::string data_folder(const EnvLookup& env);

/// The folder the running executable is in; empty when the system cannot tell.
std::string executable_folder();

/// share/mavu beside the executable's folder (PREFIX/share/mavu for PREFIX/bin/mavu), where
/// `cmake --install` puts the pictures and sounds; empty when the executable's folder is unknown.
std::string installed_data_folder();

/// The user's own folder for the working folder of a program installed where a normal user
/// cannot write: the local data folder, %LOCALAPPDATA%\Mavu (cache_folder) on Windows, where
/// the shortcuts the program writes start it; empty on Linux, where it is always started in a
/// folder of the user's.
std::string user_working_folder(const EnvLookup& env);

/// Leaves the installation's folder: when the working folder is the folder of the executable or
/// the one above it (Program Files\Mavu, where the installer's Start-menu entry starts the
/// program) and share/mavu is installed there, the working folder becomes user_working_folder,
/// created when missing, so that the log file lands where the user can write while the
/// pictures are still found in share/mavu. Returns the folder moved to; empty when the program
/// stays where it was started (always on Linux). Throws std::filesystem::filesystem_error when
/// the folder cannot be made or entered.
std::string leave_installation_folder(const EnvLookup& env);

/// Whether the path names the same place whatever the working folder: "/..." on Linux; a drive
/// and a separator ("C:\...", "C:/...") or a UNC path ("\\server\share\...") on Windows, where
/// "C:x" and "\x" still depend on a working folder and are not absolute.
bool is_absolute_path(std::string_view path);

/// A UTF-8 path for the standard library's file functions, which on Windows would read a plain
/// string in the ANSI code page.
inline std::filesystem::path fs_path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// The path as UTF-8 text.
inline std::string utf8_of(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

/// folder and name joined by the system's separator.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace mavu::platform
