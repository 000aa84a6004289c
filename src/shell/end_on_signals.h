#pragma once
// Ending the process on SIGINT (Ctrl-C) and SIGTERM without leaving other programs turned down.

#include <functional>

namespace mavu::shell {

/// From now on SIGINT and SIGTERM end the process as they would have (the parent sees the
/// signal), but first before_end runs with the signal's number. It runs on a thread of its own,
/// not in the signal handler, so it may take locks and talk to servers; the handler only writes
/// the number to a pipe that thread reads. When before_end has not returned within a few
/// seconds, or a second signal comes meanwhile, the process ends at once. Call once, from the
/// main thread. Throws std::runtime_error when the pipe or the handlers cannot be set up.
void end_on_signals(std::function<void(int signal)> before_end);

}  // namespace mavu::shell
