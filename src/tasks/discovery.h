#pragma once
// The discovery worker: the assistant's own shortcuts, then one walk of the whole drive for the
// applications of the slot table, films and music.

#include <string>

#include "core/discovered.h"
#include "core/services.h"

namespace mavu::tasks {

/// The name of the assistant's shortcut files.
inline constexpr const char* k_shortcut_name = "Mavu - Dozev Zavar Zavodedir.lnk";
/// The program the shortcuts start, in the working folder.
inline constexpr const char* k_program_name = "Mavu - Dozev Zavar Zavodedir.exe";

/// Writes the Desktop shortcut (only when the Desktop tree holds some other file), the Start
/// menu shortcut and the Startup shortcut, then walks "/" and records what the backend's
/// discovery profile names into found. Stops quietly when the profile folder is unknown.
/// Failed shortcut writes are logged at debug level, the Desktop one only one time in five.
void thread_films(Services& io, Discovered& found);

/// Starts thread_films on a task of its own ("discovery") and returns at once.
void start_discovery(Services& io, Discovered& found);

/// Records one entry of the drive walk by the profile: a film, a music file, or a slot when
/// the entry may be launched from where it lies (WalkEntry::may_launch).
void record_entry(const platform::DiscoveryProfile& profile, const platform::WalkEntry& entry,
                  Discovered& found);

}  // namespace mavu::tasks
