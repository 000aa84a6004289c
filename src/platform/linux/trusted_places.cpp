#include "platform/linux/trusted_places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace mavu::linux_backend {
namespace {

// Trusted for this folder alone, or for it and everything below it.
enum class Reach { Folder, Tree };

struct PlaceRow {
    std::string_view path;
    LaunchKind kind;
    Reach reach;
};

// Where programs and desktop entries are installed. A path may start with "~" (the home
// folder), "$XDG_DATA_HOME" or "$XDG_DATA_DIRS" (each of its folders), which take their XDG
// defaults when unset.
constexpr std::array<PlaceRow, 17> k_places = {{
    {"$XDG_DATA_HOME/applications", LaunchKind::DesktopEntry, Reach::Folder},
    {"$XDG_DATA_DIRS/applications", LaunchKind::DesktopEntry, Reach::Folder},
    {"/var/lib/flatpak/exports/share/applications", LaunchKind::DesktopEntry, Reach::Folder},
    {"~/.local/share/flatpak/exports/share/applications", LaunchKind::DesktopEntry, Reach::Folder},
    {"/var/lib/snapd/desktop/applications", LaunchKind::DesktopEntry, Reach::Folder},
    {"/usr/bin", LaunchKind::Program, Reach::Folder},
    {"/bin", LaunchKind::Program, Reach::Folder},
    {"/usr/sbin", LaunchKind::Program, Reach::Folder},
    {"/sbin", LaunchKind::Program, Reach::Folder},
    {"/usr/local/bin", LaunchKind::Program, Reach::Folder},
    {"/usr/local/sbin", LaunchKind::Program, Reach::Folder},
    {"/usr/games", LaunchKind::Program, Reach::Folder},
    {"/usr/local/games", LaunchKind::Program, Reach::Folder},
    {"/snap/bin", LaunchKind::Program, Reach::Folder},
    {"/opt", LaunchKind::Program, Reach::Tree},
    {"~/.local/bin", LaunchKind::Program, Reach::Folder},
    // The Tor Browser launcher unpacks the browser here and starts its
    // ".../Browser/start-tor-browser".
    {"~/.local/share/torbrowser", LaunchKind::Program, Reach::Tree},
}};

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home && is_absolute(home)) return home;
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The folders a place's leading name stands for. Relative folders in the XDG variables are
// ignored, as the XDG rules say.
std::vector<std::string> bases_of(std::string_view base) {
    if (base == "~") return {home_folder()};
    if (base == "$XDG_DATA_HOME") {
        const std::string data_home = environment("XDG_DATA_HOME");
        if (is_absolute(data_home)) return {data_home};
        return {home_folder() + "/.local/share"};
    }
    if (base == "$XDG_DATA_DIRS") {
        const std::string dirs = environment("XDG_DATA_DIRS");
        if (dirs.empty()) return {"/usr/local/share", "/usr/share"};
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            if (is_absolute(dir)) out.push_back(std::move(dir));
            start = end + 1;
        }
        return out;
    }
    return {std::string(base)};
}

std::optional<std::string> real_path(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string out = real;
    std::free(real);
    return out;
}

bool within(std::string_view folder, std::string_view place, Reach reach) {
    if (folder == place) return true;
    if (reach == Reach::Folder || !folder.starts_with(place)) return false;
    return place == "/" || folder[place.size()] == '/';
}

// The folders a row names, its leading name expanded.
std::vector<std::string> folders_of(std::string_view path) {
    if (is_absolute(path)) return {std::string(path)};
    const std::size_t slash = path.find('/');
    const std::string_view rest = path.substr(slash);
    auto folders = bases_of(path.substr(0, slash));
    for (auto& folder : folders) folder += rest;
    return folders;
}

// Whether the real folder is one of the places of the kind, each place compared with its
// links resolved (/bin is /usr/bin on most systems).
bool trusted_place(const std::string& real_folder, LaunchKind kind) {
    for (const auto& row : k_places) {
        if (row.kind != kind) continue;
        for (const auto& folder : folders_of(row.path)) {
            const auto real = real_path(folder);
            if (real && within(real_folder, *real, row.reach)) return true;
        }
    }
    return false;
}

bool trusted_owner(const struct stat& st) {
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return false;
    if (st.st_mode & S_IWOTH) return false;
    return !(st.st_mode & S_IWGRP) || st.st_gid == 0;
}

}  // namespace

LaunchKind launch_kind(std::string_view name) {
    return name.ends_with(".desktop") ? LaunchKind::DesktopEntry : LaunchKind::Program;
}

bool trusted_chain(const std::string& path) {
    if (!is_absolute(path)) return false;
    // "/" first, then each longer prefix up to the whole path.
    std::size_t end = 1;
    for (;;) {
        struct stat st {};
        if (::lstat(path.substr(0, end).c_str(), &st) != 0 || S_ISLNK(st.st_mode) ||
            !trusted_owner(st))
            return false;
        if (end >= path.size()) return true;
        if (!S_ISDIR(st.st_mode)) return false;
        end = path.find('/', end + 1);
        if (end == std::string::npos) end = path.size();
    }
}

std::optional<std::string> trusted_launcher(const std::string& path) {
    if (!is_absolute(path) || path.back() == '/') return std::nullopt;
    const std::size_t slash = path.rfind('/');
    const auto folder = real_path(slash == 0 ? "/" : path.substr(0, slash));
    if (!folder || !trusted_place(*folder, launch_kind(path.substr(slash + 1))) ||
        !trusted_chain(*folder))
        return std::nullopt;
    const auto file = real_path(path);
    if (!file || !trusted_chain(*file)) return std::nullopt;
    struct stat st {};
    if (::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return file;
}

}  // namespace mavu::linux_backend
