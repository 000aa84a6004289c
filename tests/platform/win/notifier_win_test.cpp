// Balloon notifications: the calls to the notification area (a recorder standing in for
// Shell_NotifyIconW) and the pause between them, then the real thing under the system (wine
// here): the notification blocks its caller for its duration.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "platform/clock_std.h"
#include "platform/win/notifier_win.h"
#include "platform/win/utf16.h"
#include "recording_clock.h"

namespace mavu::platform::win {
namespace {

using testing::Journal;
using testing::RecordingClock;
using Lines = std::vector<std::string>;

// Runs BalloonNotifier with its system call, clock and log replaced, so that a notification can be
// read as a list of lines. The recorder and RecordingClock write to the same Journal, so the place
// of a "sleep" line shows that the pause falls between showing and deleting. Log messages are
// collected apart from it, under a mutex because one test calls show() from several threads.
// copy_field is checked on its own, and the last test uses the system's call and a real clock,
// measuring the times itself.
class ListLog final : public Logger {
  public:
    void write(Level, const std::string& message) override {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(message);
    }
    // Returns a copy made under the lock, so the caller can read it while other threads go on
    // writing.
    Lines lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

  private:
    std::mutex m_mutex;
    Lines m_lines;
};

// Writes each call as "ADD tip=... flags=..." and the like; NIM_ADD answers as told.
NotifyIconCall recorder(Journal& journal, bool add_succeeds) {
    // The journal is held by reference and must outlive the returned function; add_succeeds is
    // copied.
    return [=, &journal](DWORD message, NOTIFYICONDATAW* d) -> BOOL {
        switch (message) {
            case NIM_ADD:
                // Both the flag and the handle are needed for "icon", because the system ignores
                // hIcon unless NIF_ICON is set.
                journal.add("ADD tip=" + utf8_of(d->szTip) +
                            ((d->uFlags & NIF_ICON) && d->hIcon ? " icon" : " no icon"));
                return add_succeeds;
            case NIM_SETVERSION:
                journal.add("SETVERSION " + std::to_string(d->uVersion));
                return TRUE;
            case NIM_MODIFY:
                // Each part is named only when its flag is set, so a text filled in without
                // NIF_INFO, or a balloon icon without NIIF_USER, changes the line and fails the
                // comparison.
                journal.add(std::string("MODIFY") + ((d->uFlags & NIF_INFO) ? " info" : "") +
                            " title=" + utf8_of(d->szInfoTitle) + " body=" + utf8_of(d->szInfo) +
                            ((d->dwInfoFlags & NIIF_USER) && d->hBalloonIcon ? " own icon" : ""));
                return TRUE;
            case NIM_DELETE:
                journal.add("DELETE");
                return TRUE;
        }
        // A message of another kind leaves a line that no test expects.
        journal.add("unexpected " + std::to_string(message));
        return FALSE;
    };
}

TEST(NotifierWin, EachNotificationAddsShowsWaitsAndDeletesItsIcon) {
    struct Case {
        const char* name;
        std::string title, message;
        int seconds;
        bool add_succeeds;
        Lines calls;
        Lines log;
    };
    // The title serves twice, as the icon's tip and as the balloon's heading. When the icon cannot
    // be added, nothing is left to version, modify or delete: the calls end after "ADD", the pause
    // of 7 seconds follows and one line is logged.
    const Case cases[] = {
        {"a timer",
         "Timer",
         "Your 5 minutes are over",
         10,
         true,
         {"ADD tip=Timer icon", "SETVERSION 4",
          "MODIFY info title=Timer body=Your 5 minutes are over own icon", "sleep 10", "DELETE"},
         {}},
        // The program's empty body is passed as it is: the title alone shows.
        {"a title alone",
         "Mavu version - 23.0.1",
         "\n",
         5,
         true,
         {"ADD tip=Mavu version - 23.0.1 icon", "SETVERSION 4",
          "MODIFY info title=Mavu version - 23.0.1 body=\n own icon", "sleep 5", "DELETE"},
         {}},
        {"texts beyond ASCII",
         "Напоминание",
         "Café à 5 €",
         4,
         true,
         {"ADD tip=Напоминание icon", "SETVERSION 4",
          "MODIFY info title=Напоминание body=Café à 5 € own icon", "sleep 4", "DELETE"},
         {}},
        // Without a notification area the caller still keeps its pause.
        {"no notification area",
         "Alarm",
         "Wake up",
         7,
         false,
         {"ADD tip=Alarm icon", "sleep 7"},
         {"notification \"Alarm\": there is no notification area to show it in"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new journal and log for each case keep the lines of one notification from mixing with
        // the next.
        Journal journal;
        RecordingClock clock(journal);
        ListLog log;
        BalloonNotifier notifier(log, clock, recorder(journal, c.add_succeeds));
        notifier.show(c.title, c.message, "", c.seconds);
        EXPECT_EQ(journal.lines(), c.calls);
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(NotifierWin, LongTextsAreCutToTheBalloonsRoomWithoutSplittingACharacter) {
    struct Case {
        std::wstring text;
        std::size_t room;
        std::wstring expected;
    };
    // The room includes the closing zero, so 64 leaves 63 units of text. With 62 letters and a
    // pair, a plain cut at 63 would keep half of the pair, so the result is the 62 letters. With
    // 61 letters the pair ends exactly at 63 and stays.
    const Case cases[] = {
        {L"short", 64, L"short"},
        {std::wstring(70, L'a'), 64, std::wstring(63, L'a')},
        // A pair whose second half would not fit goes whole.
        {std::wstring(62, L'a') + L"\xD83D\xDE00", 64, std::wstring(62, L'a')},
        {std::wstring(61, L'a') + L"\xD83D\xDE00", 64, std::wstring(61, L'a') + L"\xD83D\xDE00"},
        {L"", 64, L""},
    };
    for (const auto& c : cases) {
        // Filled with '#' so that the closing zero has to come from copy_field, for an empty text
        // too.
        std::vector<wchar_t> field(c.room, L'#');
        copy_field(field.data(), field.size(), c.text);
        EXPECT_EQ(std::wstring(field.data()), c.expected) << utf8_of(c.text);
    }
}

TEST(NotifierWin, AnIconThatCannotBeLoadedIsLoggedAndTheDefaultIconShown) {
    const auto folder = std::filesystem::temp_directory_path() / "mavu_notifier_test";
    std::filesystem::create_directories(folder);
    const auto not_an_icon = (folder / "Mavu_logo.ico").string();
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the notifier opens it.
    std::ofstream(not_an_icon) << "this is not an icon";
    const auto missing = (folder / "missing.ico").string();
    // Two ways to fail: a file that exists but holds no icon, and a path with no file. Both must
    // give one log line and still add an icon.
    for (const auto& path : {not_an_icon, missing}) {
        SCOPED_TRACE(path);
        Journal journal;
        RecordingClock clock(journal);
        ListLog log;
        BalloonNotifier notifier(log, clock, recorder(journal, true));
        notifier.show("Info", "\n", path, 5);
        EXPECT_EQ(journal.lines().front(), "ADD tip=Info icon");
        // Stops the test when the count is wrong, because the next check reads the first line.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(
            log.lines()[0].find("notification icon " + path + " cannot be loaded (LoadImageW: "),
            0u)
            << log.lines()[0];
    }
    std::filesystem::remove_all(folder);
}

TEST(NotifierWin, NotificationsFromSeveralThreadsEachHaveAnIconOfTheirOwn) {
    Journal journal;
    RecordingClock clock(journal);
    ListLog log;
    // Guards seen, which the callback changes from four threads.
    std::mutex ids_mutex;
    std::set<UINT> seen;
    const auto record = recorder(journal, true);
    // The callback refers to the notifier it is being passed to, which works as long as it is
    // called only once that object is built, as it is from show().
    BalloonNotifier notifier(log, clock, [&](DWORD message, NOTIFYICONDATAW* d) {
        std::lock_guard lock(ids_mutex);
        if (message == NIM_ADD) {
            // insert() answers false for a number already present. Numbers are not taken out on
            // deletion, so an id used again after its icon is gone fails as well.
            EXPECT_TRUE(seen.insert(d->uID).second) << "id used twice";
        }
        EXPECT_EQ(d->hWnd, notifier.window());
        return record(message, d);
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { notifier.show("Timer", "over", "", 1); });
    // All threads must have ended before seen is read below without the lock.
    for (auto& t : threads) t.join();
    EXPECT_EQ(seen.size(), 4u);
    const auto lines = journal.lines();
    // The lines of the four threads may be interleaved in any order, so only the number of
    // deletions is compared.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DELETE"), 4);
}

TEST(NotifierWin, TheSystemsNotificationAreaShowsTheBalloonForItsDuration) {
    StdClock clock;
    ListLog log;
    Journal journal;
    const NotifyIconCall system = Shell_NotifyIconW;
    using steady = std::chrono::steady_clock;
    steady::time_point shown, deleting;
    // The system's own calls, their answers recorded as they pass.
    BalloonNotifier notifier(log, clock, [&](DWORD message, NOTIFYICONDATAW* d) {
        // This time is taken before the deletion and the other after the balloon's text is set, so
        // the span between them leaves out the time the two system calls take.
        if (message == NIM_DELETE) deleting = steady::now();
        const BOOL done = system(message, d);
        if (message == NIM_MODIFY) shown = steady::now();
        journal.add(std::to_string(message) + (done ? " done" : " refused"));
        return done;
    });
    const auto start = steady::now();
    notifier.show("Mavu - Dozev Zavar Zavodedir", "Try saying: 'Hello Mavu'", "", 1);
    const auto end = steady::now();
    // Each call must also be accepted by the system; a refusal shows as "refused" in place of
    // "done", and the first log line is printed to explain it.
    EXPECT_EQ(journal.lines(),
              (Lines{std::to_string(NIM_ADD) + " done", std::to_string(NIM_SETVERSION) + " done",
                     std::to_string(NIM_MODIFY) + " done", std::to_string(NIM_DELETE) + " done"}))
        << "log: " << (log.lines().empty() ? "" : log.lines()[0]);
    // The balloon stays up for the duration; the call returns once its icon is gone.
    const auto seconds = [](steady::duration d) {
        return std::chrono::duration<double>(d).count();
    };
    // Slightly under the second asked for, to allow for timer rounding; the upper bound leaves
    // half a second for a busy machine.
    EXPECT_GE(seconds(deleting - shown), 0.99);
    EXPECT_LT(seconds(deleting - shown), 1.5);
    // Both spans begin at the same start, so this says that show() did not return before the
    // deletion began.
    EXPECT_GE(seconds(end - start), seconds(deleting - start));
}

}  // namespace
}  // namespace mavu::platform::win
