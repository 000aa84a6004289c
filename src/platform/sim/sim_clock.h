#pragma once
// Virtual time. Every task is a real thread, but only one of them runs at a time: a task runs
// until it waits, then the task with the earliest wake-up time (ties: the one that started
// waiting first) runs next. Each task waits on a condition of its own and the dispatcher on
// another, so handing over wakes one thread, however many tasks wait. That makes the order of
// everything the assistant does depend on the script alone, and an hour of waiting costs no real
// time.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/clock.h"

namespace mavu::sim {

class SimClock final : public platform::Clock {
  public:
    explicit SimClock(platform::LocalTime start);
    ~SimClock() override;

    /// Virtual time runs at most this far from the start (some 31 700 years): the count of
    /// microseconds cannot overflow and now() stays a valid time from any start.
    static constexpr std::int64_t k_horizon_us = 1'000'000'000'000'000'000;

    platform::LocalTime now() override;
    /// A wait that would end at or past the horizon (infinity included) never ends.
    void sleep(double seconds) override;
    void start_task(std::string name, std::function<void()> body) override;
    std::unique_ptr<platform::Mutex> make_mutex() override;

    /// Microseconds of virtual time since the start.
    std::int64_t elapsed_us() const { return m_now_us - m_origin_us; }
    /// From now on elapsed_us() counts from 0 and now() from the start time again.
    void move_origin_here() { m_origin_us = m_now_us; }

    /// Runs tasks until the given task's body has returned (or thrown), then drops every other
    /// task: each is unwound with platform::TaskCancelled and joined. Call once, from a thread
    /// that is not a task. Returns the number of the tasks that were dropped.
    int run_until_finished(const std::string& task_name);

    /// Ends run_until_finished as if its task had finished: the dispatcher stops once the
    /// calling task waits next (the caller should wait at once; it is then dropped too).
    void stop_run();
    /// While open, run_until_finished does not end when every task waits: it waits for work
    /// that another thread brings (start_task, wake) until stop_run. Off by default.
    void set_open(bool open);
    /// With real time on, the dispatcher lets as much real time pass as virtual time moves on,
    /// so a person can follow what happens. Off by default.
    void set_real_time(bool on);

    /// Blocks the calling task until wake() is called for it.
    void block_current();
    /// Makes a task blocked by block_current() runnable again at the current time. May be called
    /// from any thread.
    void wake(int task_id);
    /// Id of the calling task; -1 from a thread that is not a task.
    static int current_task();

  private:
    struct Task {
        int id = 0;
        std::string name;
        std::thread thread;
        bool finished = false;
        std::condition_variable turn;  // its time to run, or to unwind, has come
    };

    void enqueue(std::int64_t at_us, int id);
    /// Waits on the task's own condition until it runs or is to unwind.
    void wait_turn(std::unique_lock<std::mutex>& lock, Task& task);
    void yield_and_wait(std::unique_lock<std::mutex>& lock, int id);
    void finish_current(std::unique_lock<std::mutex>& lock, int id);
    bool dispatch_next(std::unique_lock<std::mutex>& lock);
    /// Unwinds every unfinished task with platform::TaskCancelled and joins every thread;
    /// returns how many were unfinished.
    int drop_remaining(std::unique_lock<std::mutex>& lock);

    platform::LocalTime m_start;
    std::int64_t m_now_us = 0;
    std::int64_t m_origin_us = 0;
    std::uint64_t m_seq = 0;
    int m_next_id = 0;
    int m_running = -1;  // task allowed to run; -1 means the dispatcher
    bool m_cancelling = false;
    bool m_stop = false;
    bool m_open = false;
    bool m_real_time = false;
    int m_cancel_target = -1;
    std::mutex m_mutex;
    std::condition_variable m_dispatcher;  // a task handed back, finished, or work came
    std::set<std::tuple<std::int64_t, std::uint64_t, int>> m_queue;
    std::map<int, std::unique_ptr<Task>> m_tasks;
};

}  // namespace mavu::sim
