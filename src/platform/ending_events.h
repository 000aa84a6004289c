#pragma once
// Ending the process on the system's ending events (Ctrl-C, kill, a closed terminal or console,
// the end of the session) without leaving other programs turned down. Implemented by each
// system's backend folder.

#include <functional>
#include <string>

namespace mavu::platform {

/// From now on the system's ending events end the process as they would have (the parent sees
/// the same status), but first before_end runs with the event's number. It runs on a thread of
/// its own, never inside a signal handler, so it may take locks and talk to servers. When
/// before_end has not returned within a few seconds, or a second ending event comes meanwhile,
/// the process ends at once.
/// - Linux: SIGINT (Ctrl-C), SIGTERM (kill), SIGHUP (the terminal closed) and SIGQUIT (Ctrl-\);
///   the process ends by the signal itself. SIGHUP stays ignored when it is ignored at the call
///   (a program started with nohup outlives its terminal).
/// - Windows: Ctrl-C, Ctrl-Break, the console closed, logoff and shutdown; the process ends with
///   the status the system gives a console program for them (STATUS_CONTROL_C_EXIT).
/// Call once, from the main thread. Throws std::runtime_error when the events cannot be watched.
void end_on_ending_events(std::function<void(int event)> before_end);

/// An ending event's name for the log: the C library's name of the signal on Linux
/// ("Interrupt", "Terminated", "Hangup", "Quit"); "Ctrl-C", "Ctrl-Break", "console closed",
/// "logoff" or "shutdown" on Windows.
std::string ending_event_name(int event);

}  // namespace mavu::platform
