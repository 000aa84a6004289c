#pragma once
// The assistant's personality: who it is, how old it is, how it is, jokes and a fairy-tale page,
// thanks, compliments and greetings, and the replies to an utterance that only addresses it.

#include <string>

#include "core/rules.h"
#include "platform/clock.h"

namespace mavu::commands {

/// Days from the first stable version (7 July 2020) to the local date of t.
int days_since_first_version(platform::LocalTime t);

/// Name, maker, age, how are you, the user's own answers, tales, jokes, what it can do, where it
/// is and the languages it speaks. In wake mode the first three need no wake word.
Run identity_and_small_talk(Mode mode);
/// Thanks in their three forms.
Run thanks(Mode mode);
/// Compliments, feelings, questions about itself and greetings.
Run greetings(Mode mode);
/// The wake word alone, or anything with it that no rule took: "Hello there" in wake mode, the
/// time-of-day greeting in a conversation. The last rule of each list.
Run bare_wake_word(Mode mode);

}  // namespace mavu::commands
