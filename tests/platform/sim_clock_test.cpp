#include "platform/sim/sim_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace mavu::sim {
namespace {

platform::LocalTime start_time() {
    using namespace std::chrono;
    return platform::LocalTime{local_days{year{2024} / 5 / 1} + hours{9}};
}

// A clock that goes away with tasks that never ran, or that a stopped run left blocked, ends
// their threads: nothing is left waiting on the clock once it is gone.
TEST(SimClockTest, DestroyingTheClockEndsTheThreadsOfTasksLeft) {
    auto held = std::make_shared<int>(0);
    {
        SimClock clock(start_time());
        clock.start_task("never run", [&clock, held] { clock.sleep(1); });
        clock.start_task("never run either", [&clock, held] { clock.block_current(); });
        EXPECT_EQ(held.use_count(), 3);
    }
    // Each task's body (and what it holds) is gone with its finished thread.
    EXPECT_EQ(held.use_count(), 1);
}

TEST(SimClockTest, TasksRunInOrderOfWakeTimeThenOfWaiting) {
    SimClock clock(start_time());
    std::vector<std::string> log;
    auto note = [&](const std::string& s) {
        log.push_back(std::to_string(clock.elapsed_us() / 1000) + " " + s);
    };
    clock.start_task("main", [&] {
        clock.start_task("a", [&] {
            clock.sleep(2);
            note("a");
        });
        clock.start_task("b", [&] {
            clock.sleep(1);
            note("b");
            clock.sleep(1);
            note("b again");
        });
        clock.sleep(3);
        note("main");
    });
    clock.run_until_finished("main");
    // a and b both wake at 2 s; a started waiting first.
    EXPECT_EQ(log, (std::vector<std::string>{"1000 b", "2000 a", "2000 b again", "3000 main"}));
}

TEST(SimClockTest, LocalTimeRunsOnVirtualTime) {
    SimClock clock(start_time());
    platform::LocalTime seen;
    clock.start_task("main", [&] {
        clock.sleep(3600.5);
        seen = clock.now();
    });
    clock.run_until_finished("main");
    EXPECT_EQ(seen - start_time(), std::chrono::microseconds(3600500000));
}

TEST(SimClockTest, WaitsPastTheHorizonNeverEndAndMoveNoTime) {
    SimClock clock(start_time());
    std::vector<std::string> woke;
    std::int64_t main_saw = -1;
    auto waits = [&](std::string name, std::vector<double> seconds) {
        clock.start_task(name, [&clock, &woke, name, seconds] {
            for (double s : seconds) clock.sleep(s);
            woke.push_back(name + " " + std::to_string(clock.elapsed_us()));
        });
    };
    clock.start_task("main", [&] {
        waits("twice 5e12", {5e12, 5e12});
        waits("1e13", {1e13});
        waits("infinity", {std::numeric_limits<double>::infinity()});
        waits("nan", {std::numeric_limits<double>::quiet_NaN()});
        waits("negative", {-5});
        waits("inside", {3e11, 3e11});
        clock.sleep(1e12);
        main_saw = clock.elapsed_us();
    });
    const int dropped = clock.run_until_finished("main");
    EXPECT_EQ(woke, (std::vector<std::string>{"nan 0", "negative 0", "inside 600000000000000000"}));
    // main's own wait reaches the horizon: it never ends either.
    EXPECT_EQ(main_saw, -1);
    EXPECT_EQ(dropped, 4);
}

TEST(SimClockTest, AnHourOfWaitingCostsNoRealTime) {
    SimClock clock(start_time());
    const auto begin = std::chrono::steady_clock::now();
    clock.start_task("main", [&] {
        for (int i = 0; i < 3600; ++i) clock.sleep(1);
    });
    clock.run_until_finished("main");
    EXPECT_EQ(clock.elapsed_us(), 3600LL * 1000000);
    // Far below the hour that real waiting would take, with room for a loaded machine and for
    // wine, where each hand-over between threads costs about a millisecond.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60));
}

TEST(SimClockTest, MutexHandsOverInTheOrderOfAsking) {
    SimClock clock(start_time());
    auto lock = clock.make_mutex();
    std::vector<std::string> log;
    clock.start_task("main", [&] {
        for (const char* name : {"x", "y", "z"}) {
            clock.start_task(name, [&, name] {
                std::lock_guard guard(*lock);
                log.push_back(std::string(name) + " in");
                clock.sleep(1);  // holds the lock across a wait
                log.push_back(std::string(name) + " out");
            });
        }
        clock.sleep(10);
    });
    clock.run_until_finished("main");
    EXPECT_EQ(log, (std::vector<std::string>{"x in", "x out", "y in", "y out", "z in", "z out"}));
    EXPECT_EQ(clock.elapsed_us(), 10'000'000);
}

TEST(SimClockTest, WaitingTasksAreDroppedWhenTheMainTaskEnds) {
    SimClock clock(start_time());
    auto lock = clock.make_mutex();
    bool reached = false;
    clock.start_task("main", [&] {
        lock->lock();
        clock.start_task("sleeper", [&] {
            clock.sleep(3600);
            reached = true;
        });
        clock.start_task("blocked", [&] {
            std::lock_guard guard(*lock);
            reached = true;
        });
        clock.sleep(1);
    });
    EXPECT_EQ(clock.run_until_finished("main"), 2);
    EXPECT_FALSE(reached);
}

TEST(SimClockTest, AFailingTaskEndsOnlyItself) {
    SimClock clock(start_time());
    bool main_done = false;
    clock.start_task("main", [&] {
        clock.start_task("fails", [] { throw std::runtime_error("worker failed"); });
        clock.sleep(1);
        main_done = true;
    });
    clock.run_until_finished("main");
    EXPECT_TRUE(main_done);
}

}  // namespace
}  // namespace mavu::sim
