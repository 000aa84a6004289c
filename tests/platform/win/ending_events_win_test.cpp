// The console's ending events on Windows: each runs before_end on a thread of its own, then ends
// the process with the status the system gives a console program; a second event or a
// before_end that does not return in time ends it at once. Delivered through the handler
// routine itself (the test seam), as the session's end to the hidden window, and, in child
// processes of this test, by real console events.

#include "platform/win/ending_events_win.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ending_events.h"

namespace mavu::platform::win {
namespace {

using namespace std::chrono_literals;

// What happened, in order, from every thread.
struct Record {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::thread::id before_end_thread;
    bool released = false;

    void add(std::string line) {
        const std::lock_guard guard(lock);
        lines.push_back(std::move(line));
        changed.notify_all();
    }
    std::vector<std::string> seen() {
        const std::lock_guard guard(lock);
        return lines;
    }
    // Blocks a before_end until the test lets it go.
    void hold() {
        std::unique_lock guard(lock);
        changed.wait_for(guard, 30s, [&] { return released; });
    }
    void release() {
        const std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
};

std::string hex(DWORD status) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(status));
    return text;
}

EndingSeam ending_into(const std::shared_ptr<Record>& record,
                       std::chrono::milliseconds limit = 0ms) {
    return {[record](DWORD status) { record->add("end " + hex(status)); }, limit};
}

TEST(EndingEventsWin, EachEventRunsBeforeEndOnItsOwnThreadThenEndsWithItsStatus) {
    struct Case {
        DWORD event;
        const char* name;
    };
    const Case cases[] = {
        {CTRL_C_EVENT, "Ctrl-C"},
        {CTRL_BREAK_EVENT, "Ctrl-Break"},
        {CTRL_CLOSE_EVENT, "console closed"},
        {CTRL_LOGOFF_EVENT, "logoff"},
        {CTRL_SHUTDOWN_EVENT, "shutdown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_shared<Record>();
        watch_for_tests(
            [record](int event) {
                record->before_end_thread = std::this_thread::get_id();
                record->add("before_end " + ending_event_name(event));
            },
            ending_into(record));
        EXPECT_TRUE(handle_console_event(c.event));
        EXPECT_EQ(record->seen(), (std::vector<std::string>{std::string("before_end ") + c.name,
                                                            "end 0xc000013a"}));
        EXPECT_NE(record->before_end_thread, std::this_thread::get_id());
        EXPECT_EQ(ending_event_name(static_cast<int>(c.event)), c.name);
    }
}

// The session's end as the system tells a process with windows: sent to the hidden window
// that watch_session_end makes, on its own thread.
TEST(EndingEventsWin, TheSessionsEndTakesTheLogoffOrShutdownEventThroughAHiddenWindow) {
    HWND window = watch_session_end();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(watch_session_end(), window);  // made once
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowTextLengthW(window), 0);
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
    struct Case {
        UINT message;
        WPARAM ending;
        LPARAM how;
        LRESULT answer;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, TRUE, {}},  // asked: the session may end
        {WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, 0, {}},      // it was called off
        {WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, 0, {"before_end logoff", "end 0xc000013a"}},
        {WM_ENDSESSION, TRUE, 0, 0, {"before_end shutdown", "end 0xc000013a"}},
        {WM_ENDSESSION, TRUE, ENDSESSION_CRITICAL, 0, {"before_end shutdown", "end 0xc000013a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.ending) + " " +
                     std::to_string(c.how));
        auto record = std::make_shared<Record>();
        watch_for_tests(
            [record](int event) { record->add("before_end " + ending_event_name(event)); },
            ending_into(record));
        EXPECT_EQ(SendMessageW(window, c.message, c.ending, c.how), c.answer);
        EXPECT_EQ(record->seen(), c.seen);
    }
}

TEST(EndingEventsWin, EventsTheSystemEndsByItselfLeaveBeforeEndLessThanItsFiveSeconds) {
    for (const auto& row : ending_events()) {
        SCOPED_TRACE(row.name);
        const bool system_ends_it = row.event == CTRL_CLOSE_EVENT ||
                                    row.event == CTRL_LOGOFF_EVENT ||
                                    row.event == CTRL_SHUTDOWN_EVENT;
        EXPECT_LE(row.longest_before_end, 5s);
        if (system_ends_it) {
            EXPECT_LT(row.longest_before_end, 5s);
        }
    }
}

TEST(EndingEventsWin, OtherEventsAreLeftToTheNextHandler) {
    auto record = std::make_shared<Record>();
    watch_for_tests([record](int event) { record->add("before_end " + std::to_string(event)); },
                    ending_into(record));
    for (const DWORD event : {3ul, 4ul, 7ul, 100ul}) EXPECT_FALSE(handle_console_event(event));
    EXPECT_TRUE(record->seen().empty());
}

TEST(EndingEventsWin, ABeforeEndThatThrowsStillEnds) {
    auto record = std::make_shared<Record>();
    watch_for_tests([](int) { throw std::runtime_error("the sound server is gone"); },
                    ending_into(record));
    EXPECT_TRUE(handle_console_event(CTRL_CLOSE_EVENT));
    EXPECT_EQ(record->seen(), std::vector<std::string>{"end 0xc000013a"});
}

TEST(EndingEventsWin, ABeforeEndThatHangsIsNotWaitedForPastTheLimit) {
    auto record = std::make_shared<Record>();
    watch_for_tests(
        [record](int) {
            record->add("before_end");
            record->hold();
            record->add("before_end returned");
        },
        ending_into(record, 300ms));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(handle_console_event(CTRL_C_EVENT));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(record->seen(), (std::vector<std::string>{"before_end", "end 0xc000013a"}));
    record->release();
}

TEST(EndingEventsWin, ASecondEventEndsAtOnceWithoutASecondBeforeEnd) {
    auto record = std::make_shared<Record>();
    watch_for_tests(
        [record](int event) {
            record->add("before_end " + ending_event_name(event));
            record->hold();
        },
        ending_into(record, 20s));
    std::thread first([] { handle_console_event(CTRL_C_EVENT); });
    // Wait until the first event's before_end is under way.
    for (int i = 0; i < 1000 && record->seen().empty(); ++i) std::this_thread::sleep_for(10ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(handle_console_event(CTRL_BREAK_EVENT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(record->seen(), (std::vector<std::string>{"before_end Ctrl-C", "end 0xc000013a"}));
    record->release();
    first.join();
    EXPECT_EQ(record->seen(),
              (std::vector<std::string>{"before_end Ctrl-C", "end 0xc000013a", "end 0xc000013a"}));
}

// Real events, in a child process of this test with a console of its own: the child watches
// the events and sends the event to its own console; its before_end writes a line to a file,
// and in the "hangs" rows then waits far longer than it may. Only Ctrl-C: wine cannot send
// Ctrl-Break (GenerateConsoleCtrlEvent refuses it), so that one is delivered through the
// handler routine above.
constexpr const char* k_child_variable = "MAVU_ENDING_EVENTS_CHILD";

[[noreturn]] void run_child(const std::string& request) {
    // "FILE|EVENT|hangs" or "FILE|EVENT|returns".
    const auto first = request.find('|');
    const auto second = request.find('|', first + 1);
    const std::string file = request.substr(0, first);
    const DWORD event = std::stoul(request.substr(first + 1, second - first - 1));
    const bool hangs = request.substr(second + 1) == "hangs";
    end_on_ending_events([file, hangs](int event) {
        std::ofstream(file) << "put back after " << ending_event_name(event) << "\n";
        if (hangs) Sleep(60000);
    });
    if (!GenerateConsoleCtrlEvent(event, 0)) std::exit(4);
    Sleep(60000);
    std::exit(3);
}

// Runs before the tests: a process started as the child never reaches them.
const bool g_child = [] {
    if (const char* request = std::getenv(k_child_variable)) run_child(request);
    return false;
}();

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EndingEventsWin, RealEventsPutBackThenEndWithTheConsoleStatus) {
    struct Case {
        DWORD event;
        bool hangs;
        const char* written;
        std::chrono::milliseconds at_least;
    };
    const Case cases[] = {
        {CTRL_C_EVENT, false, "put back after Ctrl-C\n", 0ms},
        // Ended by the limit, not by the minute before_end would take.
        {CTRL_C_EVENT, true, "put back after Ctrl-C\n", 4500ms},
    };
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.written) + (c.hangs ? " (hangs)" : ""));
        const std::string file =
            std::string(folder) + "mavu-ending-" + std::to_string(GetCurrentProcessId()) + ".txt";
        std::remove(file.c_str());
        const std::string request =
            file + "|" + std::to_string(c.event) + "|" + (c.hangs ? "hangs" : "returns");
        ASSERT_TRUE(SetEnvironmentVariableA(k_child_variable, request.c_str()));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        std::wstring command = L"\"" + std::wstring(self) + L"\"";
        const auto start = std::chrono::steady_clock::now();
        const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE,
                                            CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &child);
        SetEnvironmentVariableA(k_child_variable, nullptr);
        ASSERT_TRUE(started) << GetLastError();
        const DWORD waited = WaitForSingleObject(child.hProcess, 20000);
        const auto took = std::chrono::steady_clock::now() - start;
        if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
        DWORD status = 0;
        GetExitCodeProcess(child.hProcess, &status);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
        ASSERT_EQ(waited, WAIT_OBJECT_0) << "the child did not end";
        EXPECT_EQ(hex(status), "0xc000013a");
        EXPECT_EQ(read_file(file), c.written);
        EXPECT_GE(took, c.at_least);
        EXPECT_LT(took, 15s);
        std::remove(file.c_str());
    }
}

}  // namespace
}  // namespace mavu::platform::win
