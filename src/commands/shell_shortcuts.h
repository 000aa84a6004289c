#pragma once
// Windows shell shortcuts: chords pressed in the focused window with a fixed confirmation.

#include "commands/phrase_rules.h"

namespace mavu::commands {

/// From Windows Ink to clipboard.
Run shell_shortcuts(Mode mode);
/// From reload page to show connections.
Run window_keys(Mode mode);
/// Close window, close tab, open tab.
Run windows_and_tabs(Mode mode);

}  // namespace mavu::commands
