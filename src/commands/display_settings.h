#pragma once
// Settings pages opened through the Start menu's search, the screen brightness and the master
// volume.

#include <optional>
#include <string>
#include <string_view>

#include "core/rules.h"

namespace mavu::commands {

inline constexpr const char* k_say_a_number = "You must say number between 0 and 100";

/// The last word of the utterance (split at white space); empty when there is none.
std::string last_word(std::string_view said);

/// Battery saver to mute, in list order.
Run display_settings(Mode mode);

}  // namespace mavu::commands
