#pragma once
// Echo and memory commands: say a text, type a text, remember phrases for the rest of the run,
// repeat what was said. They come before every other family in both lists.

#include <string>
#include <vector>

#include "core/rules.h"

namespace mavu::commands {

struct EchoState {
    std::vector<std::string> remember_list;
};

Run echo_say(Mode mode);
Run echo_write(Mode mode);
Run echo_print(Mode mode);
Run echo_memory(EchoState& state, Mode mode);

/// Each phrase in single quotes (double quotes when it holds a single quote), separated by ", ".
std::string remembered_text(const std::vector<std::string>& phrases);
/// "I am " -> " You are ", "I'm " -> " You are ", "I " -> " You ", " me " -> " you ",
/// " myself " -> " yourself ", " my " -> " your ", in that order.
std::string swap_pronouns(std::string phrase);

}  // namespace mavu::commands
