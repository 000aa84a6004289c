#pragma once
// Editing, navigation and media keys, and the find bar of the page in the focused window.

#include "commands/phrase_rules.h"

namespace mavu::commands {

/// Wake mode: the bare find-on-site phrases (last rules of the system group). Conversation
/// mode: every find and search on the site rule, whole phrases and typing.
Run find_on_site(Mode mode);
/// Wake mode only: find or search on the site with a text (first rule of the keys group).
Run find_on_site_with_text(Mode mode);
/// Next, previous, play, pause, stop it.
Run media_keys(Mode mode);
/// Undo to screenshot.
Run editing_keys(Mode mode);

}  // namespace mavu::commands
