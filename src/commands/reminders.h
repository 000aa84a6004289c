#pragma once
// Reminders: a timer that, when it runs out, says which amount has ended. No message text: the
// utterance must come down to a number and a unit word.

#include <string>
#include <string_view>

#include "commands/timer_count.h"
#include "core/rules.h"

namespace mavu::commands {

/// Deletes every occurrence of word that stands as a word of its own (white space or the end of
/// the text on both sides); the white space around it stays.
void remove_word(std::string& said, std::string_view word);

/// Removes the reminder fillers of the mode, in order: "make a reminder", "remind me to",
/// "remind me", the word "in", and in wake mode "Mavu".
void remove_reminder_fillers(std::string& said, Mode mode);

/// The reminder rule, first of its group (W18 / C18).
Run reminder(TimerCount& timer_count, Mode mode);

}  // namespace mavu::commands
