#pragma once
// Ending the process on a signal (Ctrl-C, kill, a closed terminal, Ctrl-\) without leaving other
// programs turned down.

#include <csignal>
#include <functional>

namespace mavu::shell {

/// The signals that end the process after the volumes are put back: SIGINT (Ctrl-C), SIGTERM
/// (kill), SIGHUP (the terminal closed) and SIGQUIT (Ctrl-\ on a terminal).
inline constexpr int k_ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

/// From now on the ending signals end the process as they would have (the parent sees the
/// signal), but first before_end runs with the signal's number. It runs on a thread of its own,
/// not in the signal handler, so it may take locks and talk to servers; the handler only writes
/// the number to a pipe that thread reads. When before_end has not returned within a few
/// seconds, or a second signal comes meanwhile, the process ends at once. SIGHUP stays ignored
/// when it is ignored at the call (a program started with nohup outlives its terminal). Call
/// once, from the
/// main thread. Throws std::runtime_error when the pipe or the handlers cannot be set up.
void end_on_signals(std::function<void(int signal)> before_end);

}  // namespace mavu::shell
