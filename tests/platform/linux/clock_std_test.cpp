// The real clock: local time, sleeps, tasks and locks.

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <set>

#include "platform/clock_std.h"
#include "platform/errors.h"
#include "test_servers.h"

namespace mavu::platform {
namespace {

using namespace std::chrono;

// Runs the real clock and random source and checks them by their effects, since real threads and
// real time give no exact values. Time is compared with the standard library's clocks within a
// tolerance. Tasks report through atomics, a locked log or a counter behind the clock's own mutex,
// and the test polls with a deadline until they are done.
TEST(StdClock, LocalTimeFollowsTheTimeZone) {
    // POSIX counts offsets west of Greenwich as positive, so the sign is reversed: "XST-5:30" is
    // 330 minutes ahead of UTC and "YST+3" is 180 behind.
    const std::pair<const char*, int> zones[] = {{"UTC0", 0}, {"XST-5:30", 330}, {"YST+3", -180}};
    for (const auto& [zone, offset_minutes] : zones) {
        testing::ScopedEnv tz("TZ", zone);
        tzset();
        StdClock clock;
        const auto local = clock.now().time_since_epoch();
        const auto utc = system_clock::now().time_since_epoch();
        EXPECT_LT(abs(duration_cast<milliseconds>(local - utc - minutes(offset_minutes)).count()),
                  2000)
            << zone;
    }
    // The C library keeps the zone it last read until told to read TZ again.
    tzset();
}

TEST(StdClock, SleepsAboutAsLongAsAskedAndNotAtAllForNegative) {
    StdClock clock;
    const auto start = steady_clock::now();
    clock.sleep(0.2);
    const auto slept = steady_clock::now() - start;
    EXPECT_GE(slept, milliseconds(200));
    EXPECT_LT(slept, milliseconds(1500));
    const auto again = steady_clock::now();
    clock.sleep(-5);
    EXPECT_LT(steady_clock::now() - again, milliseconds(50));
}

TEST(StdClock, TasksRunOnThreadsOfTheirOwnAndAnErrorEndsOnlyItsTask) {
    class Log final : public platform::Logger {
      public:
        void write(platform::Level, const std::string& m) override {
            std::lock_guard lock(mutex);
            lines.push_back(m);
        }
        std::mutex mutex;
        std::vector<std::string> lines;
    } log;
    StdClock clock(&log);
    std::atomic<int> done{0};
    clock.start_task("fails", [] { throw std::runtime_error("boom"); });
    // ListenerClosed ends its task without a message: the log expected below holds the line of
    // "fails" alone.
    clock.start_task("closes", [] { throw platform::ListenerClosed{}; });
    for (int i = 0; i < 3; ++i) clock.start_task("counts", [&] { ++done; });
    EXPECT_TRUE(testing::wait_until([&] { return done == 3; }, 5));
    // Polled as well, because the counting tasks may finish before the failing one has logged.
    EXPECT_TRUE(testing::wait_until(
        [&] {
            std::lock_guard lock(log.mutex);
            return log.lines == std::vector<std::string>{"task fails ended: boom"};
        },
        5));
}

TEST(StdClock, MutexesExcludeEachOther) {
    StdClock clock;
    auto mutex = clock.make_mutex();
    // A plain int on purpose: without exclusion, increments would be lost and the sum would fall
    // short of 4 x 10000.
    int counter = 0;
    std::atomic<int> finished{0};
    for (int t = 0; t < 4; ++t)
        clock.start_task("add", [&] {
            for (int i = 0; i < 10000; ++i) {
                std::lock_guard lock(*mutex);
                ++counter;
            }
            ++finished;
        });
    ASSERT_TRUE(testing::wait_until([&] { return finished == 4; }, 10));
    EXPECT_EQ(counter, 40000);
}

TEST(StdRandom, PicksEveryValueInRangeAndNothingOutside) {
    StdRandom random;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = random.below(4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(random.below(1), 0);
}

}  // namespace
}  // namespace mavu::platform
