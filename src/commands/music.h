#pragma once
// Music: the popular songs or the playlist on YouTube Music, a web search for a song, a random
// song from the music files the discovery scan has found so far, next and previous track.

#include "core/discovered.h"
#include "core/rules.h"

namespace mavu::commands {

/// The music rules, first of their group; the launcher rules follow them. In a conversation the
/// commands that start music playing end the conversation.
Run music(const Discovered& found, Mode mode);

}  // namespace mavu::commands
