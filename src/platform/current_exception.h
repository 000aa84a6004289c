#pragma once
// Telling what went wrong from inside a catch-all handler, which only the system's own tools
// can do (the exception's type, the stack). Implemented by each system's backend folder.

#include <string>

namespace mavu::platform {

/// The exception being handled, for the log: its type, its message when it is a
/// std::exception, and the stack where it was caught. Call only inside a catch block.
std::string describe_current_exception();

}  // namespace mavu::platform
