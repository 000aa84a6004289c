// The simulated clock's ways to end a run and to take work from another thread.

#include "platform/sim/sim_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/errors.h"

namespace mavu::sim {
namespace {

platform::LocalTime start_time() {
    return platform::LocalTime{std::chrono::local_days{std::chrono::year{2024} / 5 / 1}};
}

TEST(SimClock, StopRunEndsTheRunAndDropsEveryTaskStillThere) {
    SimClock clock(start_time());
    std::atomic<int> laps = 0;
    clock.start_task("listening", [&] {
        for (;;) {
            clock.sleep(1);
            ++laps;
        }
    });
    clock.start_task("exit", [&] {
        clock.sleep(2.5);
        clock.stop_run();
        // Blocking hands control back to the clock, which can then end the run; only a wake would
        // reach the line below.
        clock.block_current();
        ADD_FAILURE() << "a stopped run woke the stopping task";
    });
    // Listening wakes at 1 s and 2 s, so it counts 2 laps; its next wake, at 3 s, would come after
    // the stop at 2.5 s. The 2 returned counts the dropped tasks: listening in its sleep and exit
    // in its block.
    EXPECT_EQ(clock.run_until_finished("listening"), 2);
    EXPECT_EQ(laps, 2);
    EXPECT_EQ(clock.elapsed_us(), 2'500'000);
}

TEST(SimClock, OpenRunWaitsForWorkFromAnotherThreadUntilStopped) {
    SimClock clock(start_time());
    clock.set_open(true);
    // -1 stands for "not started yet": the outside thread polls until a real task id appears.
    std::atomic<int> task = -1;
    std::atomic<bool> woken = false;
    clock.start_task("listening", [&] {
        task = SimClock::current_task();
        clock.block_current();
        woken = true;
        // Blocks a second time so that listening cannot finish by itself: the stop has to end the
        // run, and this one task is left to be counted.
        clock.block_current();
    });
    std::thread outside([&] {
        while (task < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The run is idle now, every task waiting: it must not have ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock.start_task("tray", [&] { clock.wake(task); });
        while (!woken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock.stop_run();
    });
    EXPECT_EQ(clock.run_until_finished("listening"), 1);
    // The outside thread uses the clock and both flags by reference, so it has to finish before
    // they go out of scope.
    outside.join();
    EXPECT_TRUE(woken);
}

TEST(SimClock, RealTimeLetsAsMuchRealTimePassAsVirtualTime) {
    SimClock clock(start_time());
    clock.set_real_time(true);
    clock.start_task("listening", [&] { clock.sleep(0.3); });
    const auto begin = std::chrono::steady_clock::now();
    clock.run_until_finished("listening");
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
    EXPECT_EQ(clock.elapsed_us(), 300'000);
}

}  // namespace
}  // namespace mavu::sim
