/*
 * Writes the program's shortcuts, then walks the drive and sorts its files into films, music and
 * program slots. start_discovery puts thread_films on a task, which does the shortcuts first and
 * then passes each entry of the walk to record_entry. The task borrows both io and found, so they
 * must outlive it.
 */
#include "tasks/discovery.h"

#include <algorithm>
#include <exception>

namespace mavu::tasks {
namespace {

using platform::DiscoveryProfile;
using platform::WalkEntry;

constexpr const char* k_programs_folder = "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs";

bool starts_with_any(std::string_view path, std::span<const std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return path.starts_with(p); });
}

bool contains_any(std::string_view path, std::span<const std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view p) { return path.find(p) != std::string_view::npos; });
}

std::string path_of(const DiscoveryProfile& profile, const WalkEntry& entry) {
    std::string path;
    path.reserve(entry.folder.size() + 1 + entry.name.size());
    path = entry.folder;
    // The root already ends in a slash: "/" and "a.txt" give "/a.txt", with no second separator.
    if (path != "/") path += profile.separator;
    path += entry.name;
    return path;
}

void write_shortcut(Services& io, const std::string& folder, const std::string& target,
                    bool rarely_logged) {
    // Failures are caught for each shortcut, so one that cannot be written stops neither the next
    // one nor the drive walk.
    try {
        io.os.shortcuts->write(folder + "/" + k_shortcut_name, target);
    } catch (const std::exception& e) {
        // The Desktop failure would repeat at every start; one start in five is enough to see.
        if (rarely_logged && std::to_string(io.os.random->below(5) + 1) != "1") return;
        io.log().debug(e.what());
    }
}

bool desktop_holds_another_file(Services& io, const std::string& desktop) {
    bool found = false;
    io.os.files->walk(desktop, [&](const WalkEntry& entry) {
        // A hit does not stop the walk, as the callback returns nothing; testing found first
        // spares later entries the is_file call.
        if (!found && entry.name != k_shortcut_name && entry.is_file()) found = true;
    });
    return found;
}

}  // namespace

void record_entry(const DiscoveryProfile& profile, const WalkEntry& entry, Discovered& found) {
    const std::string_view name = entry.name;
    // Nearly every file of a drive matches nothing: decide on the name before building a path.
    const bool film = name.ends_with(profile.film_suffix);
    const bool music = name.ends_with(profile.music_suffix);
    const platform::SlotName* slot = nullptr;
    if (!film && !music) {
        for (const auto& row : profile.slot_names) {
            // The first matching row wins, and a row without a folder matches in any folder. For
            // one name, rows that give a folder must therefore come before a row that gives none.
            if (row.name != name) continue;
            if (!row.folder.empty() && row.folder != entry.folder_name) continue;
            slot = &row;
            break;
        }
        if (!slot) return;
    }
    // Asked only after the name has matched; it keeps out a folder whose name ends like a film or
    // equals a slot name.
    if (!entry.is_file()) return;
    std::string path = path_of(profile, entry);
    // A name that matches both suffixes counts as a film. An excluded film is dropped here and is
    // not tried as music.
    if (film) {
        if (!starts_with_any(path, profile.film_excluded_prefixes) &&
            !contains_any(path, profile.film_excluded_parts))
            found.add_film(std::move(path));
        return;
    }
    if (music) {
        if (!starts_with_any(path, profile.music_excluded_prefixes) &&
            !contains_any(path, profile.music_excluded_parts))
            found.add_music(std::move(path));
        return;
    }
    // Films and music are only ever opened; a program or launcher is run, so it counts only
    // where the backend would start one.
    if (!entry.may_launch()) return;
    // slot is set here: without a film or music suffix, a name that matched no row has already
    // returned.
    found.set_slot(slot->slot, std::move(path));
}

void thread_films(Services& io, Discovered& found) {
    auto& files = *io.os.files;
    const auto profile_folder = files.environment("USERPROFILE");
    // Without a profile folder the drive walk is skipped as well, so found stays as it was.
    if (!profile_folder) return;
    const std::string target = files.working_directory() + "\\" + k_program_name;

    const std::string desktop = *profile_folder + "/Desktop";
    if (desktop_holds_another_file(io, desktop)) write_shortcut(io, desktop, target, true);
    write_shortcut(io, *profile_folder + k_programs_folder, target, false);
    write_shortcut(io, *profile_folder + k_programs_folder + "/Startup", target, false);

    const auto& profile = files.discovery_profile();
    files.walk("/", [&](const WalkEntry& entry) { record_entry(profile, entry, found); });
}

void start_discovery(Services& io, Discovered& found) {
    io.clock().start_task("discovery", [&io, &found] { thread_films(io, found); });
}

}  // namespace mavu::tasks
