#pragma once
// The console's ending events on Windows, and the seam through which tests deliver one without
// ending the test program. platform/ending_events.h is the interface the program uses.

#include <windows.h>

#include <chrono>
#include <functional>
#include <span>

namespace mavu::platform::win {

/// One console event that ends the process: its name for the log, the status the process ends
/// with, and how long before_end may take. The system ends the process itself a few seconds
/// after a close, logoff or shutdown event (about 5 s), so those wait less than that.
struct EndingEvent {
    DWORD event;
    const char* name;
    DWORD status;
    std::chrono::milliseconds longest_before_end;
};

/// The table: Ctrl-C, Ctrl-Break, the console closed, logoff, shutdown. A process that has
/// loaded user32.dll (any window, Qt's included) is not sent logoff and shutdown here: the
/// system tells its windows instead (WM_QUERYENDSESSION), which watch_session_end answers.
std::span<const EndingEvent> ending_events();

/// The handler routine given to SetConsoleCtrlHandler. The console calls it on a thread it
/// makes for the call; for an event of the table it runs before_end on a thread of its own,
/// waits for it at most the event's time, and ends the process with the event's status, never
/// returning. A second event while before_end runs ends the process at once with its own
/// status. For any other event it returns FALSE, so the next handler takes it.
BOOL WINAPI handle_console_event(DWORD event);

/// The logoff and shutdown of a process with windows: a hidden top-level window (no title, so
/// no title search finds it) on a thread of its own with its message loop, made once. It lets
/// the session end (WM_QUERYENDSESSION answers TRUE) and, when the session does end
/// (WM_ENDSESSION), takes the logoff or shutdown event of the table through
/// handle_console_event: before_end, then the end. Returns the window, for tests; nullptr when
/// it could not be made (the console events still work).
HWND watch_session_end();

/// For tests only: what ends the process (TerminateProcess of this process, when null) and the
/// longest wait for before_end (the table's, when zero) are replaced, and before_end is set
/// without a console handler being installed. With an end of their own, handle_console_event
/// returns TRUE once it has "ended", and the next event is a first event again.
struct EndingSeam {
    std::function<void(DWORD status)> end_process;
    std::chrono::milliseconds longest_before_end{0};
};
void watch_for_tests(std::function<void(int event)> before_end, EndingSeam seam);

}  // namespace mavu::platform::win
