#include "platform/win/ending_events_win.h"

#include <array>
#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "platform/ending_events.h"

namespace mavu::platform::win {
namespace {

using std::chrono::milliseconds;

// What the system's own handler ends a console program with for every one of these events; a
// parent sees the same as for a program that does not watch them.
constexpr DWORD k_control_c_exit = STATUS_CONTROL_C_EXIT;

// The system waits about 5 s after a close, logoff or shutdown event before it ends the process
// itself; before_end gets less, so that the process still ends with its own status.
const std::array k_events = {
    EndingEvent{CTRL_C_EVENT, "Ctrl-C", k_control_c_exit, milliseconds(5000)},
    EndingEvent{CTRL_BREAK_EVENT, "Ctrl-Break", k_control_c_exit, milliseconds(5000)},
    EndingEvent{CTRL_CLOSE_EVENT, "console closed", k_control_c_exit, milliseconds(4000)},
    EndingEvent{CTRL_LOGOFF_EVENT, "logoff", k_control_c_exit, milliseconds(4000)},
    EndingEvent{CTRL_SHUTDOWN_EVENT, "shutdown", k_control_c_exit, milliseconds(4000)},
};

const EndingEvent* find_event(DWORD event) {
    for (const auto& row : k_events)
        if (row.event == event) return &row;
    return nullptr;
}

struct Watch {
    std::mutex lock;
    std::function<void(int)> before_end;
    EndingSeam seam;
};

Watch& watch() {
    static Watch* const state = new Watch;  // never destroyed: the handler may run at exit
    return *state;
}

std::atomic<bool> g_ending{false};

void end_process(const EndingSeam& seam, DWORD status) {
    if (seam.end_process) {
        seam.end_process(status);
        return;
    }
    // As the system's own handler ends the process, but without running the exit code of the
    // libraries while other threads still use them: nothing is left to clean up.
    TerminateProcess(GetCurrentProcess(), status);
}

LRESULT CALLBACK session_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The system ends the process soon after this returns; the volumes go back first.
            if (wparam)
                handle_console_event((lparam & ENDSESSION_LOGOFF) ? CTRL_LOGOFF_EVENT
                                                                  : CTRL_SHUTDOWN_EVENT);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

HWND make_session_window() {
    WNDCLASSW cls{};
    cls.lpfnWndProc = session_window_proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"MavuSessionEnd";
    RegisterClassW(&cls);
    // Top-level, never shown: message-only windows are not told of the session's end.
    return CreateWindowExW(WS_EX_TOOLWINDOW, cls.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, cls.hInstance, nullptr);
}

}  // namespace

HWND watch_session_end() {
    static HWND const window = [] {
        std::promise<HWND> made;
        auto ready = made.get_future();
        std::thread([&made] {
            HWND w = make_session_window();
            made.set_value(w);
            if (!w) return;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }).detach();
        return ready.get();
    }();
    return window;
}

std::span<const EndingEvent> ending_events() {
    return k_events;
}

BOOL WINAPI handle_console_event(DWORD event) {
    const EndingEvent* row = find_event(event);
    if (!row) return FALSE;
    std::function<void(int)> before_end;
    EndingSeam seam;
    {
        const std::lock_guard guard(watch().lock);
        before_end = watch().before_end;
        seam = watch().seam;
    }
    if (g_ending.exchange(true)) {
        // A second event: the user does not want to wait for the putting back.
        end_process(seam, row->status);
        return TRUE;
    }
    // before_end runs on a thread of its own so that this one can stop waiting for it; the
    // handler must not return before the end, since the system ends the process on a close,
    // logoff or shutdown event as soon as it does.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([before_end = std::move(before_end), done, event] {
        try {
            if (before_end) before_end(static_cast<int>(event));
        } catch (...) {
            // Ending is all that is left to do.
        }
        done->set_value();
    }).detach();
    const milliseconds limit =
        seam.longest_before_end.count() > 0 ? seam.longest_before_end : row->longest_before_end;
    finished.wait_for(limit);
    end_process(seam, row->status);
    g_ending = false;  // reached only with a test's own end
    return TRUE;
}

void watch_for_tests(std::function<void(int event)> before_end, EndingSeam seam) {
    const std::lock_guard guard(watch().lock);
    watch().before_end = std::move(before_end);
    watch().seam = std::move(seam);
    g_ending = false;
}

}  // namespace mavu::platform::win

namespace mavu::platform {

void end_on_ending_events(std::function<void(int event)> before_end) {
    {
        const std::lock_guard guard(win::watch().lock);
        win::watch().before_end = std::move(before_end);
    }
    if (!SetConsoleCtrlHandler(win::handle_console_event, TRUE))
        throw std::runtime_error("cannot watch for the console's events: error " +
                                 std::to_string(GetLastError()));
    // A process with windows hears of logoff and shutdown only through a window.
    win::watch_session_end();
}

std::string ending_event_name(int event) {
    if (const auto* row = win::find_event(static_cast<DWORD>(event))) return row->name;
    return "console event " + std::to_string(event);
}

}  // namespace mavu::platform
