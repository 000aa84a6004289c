#pragma once
// Unit conversion commands: "convert 5 kilometers to miles". The handler rewrites a few unit
// spellings in the utterance, hands the whole rest to the unit converter and speaks its answer
// at rate 200. They are the first rules of the group that goes on with date and time.

#include <string>

#include "core/rules.h"

namespace mavu::commands {

/// Wake mode: one rule, "Mavu convert" or "Mavu" with one of the unit words. Conversation mode:
/// one rule per phrase, "convert" then the unit words, all with the same handler.
Run unit_conversion(Mode mode);

/// The utterance as the handler passes it to the converter: each of the mode's word lists
/// applied in turn, entry by entry, every occurrence replaced (inside words too).
std::string rewrite_units(std::string said, Mode mode);

}  // namespace mavu::commands
