#pragma once
// Opening applications by voice: key chords for system tools, the search box, and launcher
// workers over the paths the discovery scan recorded.

#include "core/discovered.h"
#include "core/rules.h"

namespace mavu::commands {

/// Camera settings to Chrome; they follow the music rules in their group.
Run launcher_camera_to_chrome(const Discovered& found, Mode mode);

/// The note rules, then Sublime Text to Photoshop: a new group, which the thanks rules continue.
Run notes_and_launcher_sublime_to_photoshop(const Discovered& found, Mode mode);

}  // namespace mavu::commands
