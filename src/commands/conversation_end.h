#pragma once
// Ending the conversation, asking the assistant to wait, turning the computer off or restarting
// it, and the console prank. In wake mode the ending words never start a conversation; in a
// conversation they end it.

#include "core/rules.h"

namespace mavu::commands {

Run conversation_end_wait_and_power(Mode mode);

}  // namespace mavu::commands
