#include "platform/sim/sim_clock.h"

#include <cmath>
#include <stdexcept>

#include "platform/errors.h"

namespace mavu::sim {
namespace {

thread_local int t_task_id = -1;

// A lock handed from owner to the first waiter, in the order they asked for it.
class SimMutex final : public platform::Mutex {
  public:
    explicit SimMutex(SimClock& clock) : m_clock(clock) {}
    void lock() override {
        const int me = SimClock::current_task();
        if (m_owner == -1) {
            m_owner = me;
            return;
        }
        m_waiters.push_back(me);
        try {
            m_clock.block_current();
        } catch (const platform::TaskCancelled&) {
            std::erase(m_waiters, me);
            throw;
        }
    }
    void unlock() override {
        if (m_waiters.empty()) {
            m_owner = -1;
            return;
        }
        m_owner = m_waiters.front();
        m_waiters.pop_front();
        m_clock.wake(m_owner);
    }

  private:
    SimClock& m_clock;
    int m_owner = -1;
    std::deque<int> m_waiters;
};

}  // namespace

SimClock::SimClock(platform::LocalTime start) : m_start(start) {}

SimClock::~SimClock() {
    // A task still waiting would wait on this clock after it is gone (and on Windows keep the
    // process from ending): each is unwound and joined, as at the end of a run.
    std::unique_lock lock(m_mutex);
    drop_remaining(lock);
}

int SimClock::current_task() {
    return t_task_id;
}

platform::LocalTime SimClock::now() {
    return m_start + std::chrono::microseconds(m_now_us - m_origin_us);
}

void SimClock::enqueue(std::int64_t at_us, int id) {
    m_queue.emplace(at_us, m_seq++, id);
}

void SimClock::wait_turn(std::unique_lock<std::mutex>& lock, Task& task) {
    task.turn.wait(
        lock, [&] { return m_running == task.id || (m_cancelling && m_cancel_target == task.id); });
}

void SimClock::yield_and_wait(std::unique_lock<std::mutex>& lock, int id) {
    m_running = -1;
    m_dispatcher.notify_one();
    wait_turn(lock, *m_tasks.at(id));
    if (m_cancelling && m_cancel_target == id) throw platform::TaskCancelled{};
}

void SimClock::sleep(double seconds) {
    const int id = t_task_id;
    if (id < 0) throw std::logic_error("virtual sleep outside a task");
    std::unique_lock lock(m_mutex);
    if (m_cancelling) throw platform::TaskCancelled{};
    std::int64_t us = 0;
    if (seconds > 0) {  // negative and NaN wait no time
        const double wanted = seconds * 1e6;
        if (wanted >= static_cast<double>(k_horizon_us - m_now_us)) {
            // Past the horizon: nothing wakes this task again; it waits until it is dropped.
            yield_and_wait(lock, id);
            return;
        }
        us = std::llround(wanted);
    }
    enqueue(m_now_us + us, id);
    yield_and_wait(lock, id);
}

void SimClock::block_current() {
    const int id = t_task_id;
    if (id < 0) throw std::logic_error("virtual wait outside a task");
    std::unique_lock lock(m_mutex);
    if (m_cancelling) throw platform::TaskCancelled{};
    yield_and_wait(lock, id);
}

void SimClock::wake(int task_id) {
    std::lock_guard lock(m_mutex);
    enqueue(m_now_us, task_id);
    m_dispatcher.notify_one();
}

void SimClock::stop_run() {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_dispatcher.notify_all();
}

void SimClock::set_open(bool open) {
    std::lock_guard lock(m_mutex);
    m_open = open;
    m_dispatcher.notify_all();
}

void SimClock::set_real_time(bool on) {
    std::lock_guard lock(m_mutex);
    m_real_time = on;
}

void SimClock::finish_current(std::unique_lock<std::mutex>& lock, int id) {
    (void)lock;
    m_tasks.at(id)->finished = true;
    if (m_running == id) m_running = -1;
    m_dispatcher.notify_one();
}

void SimClock::start_task(std::string name, std::function<void()> body) {
    std::unique_lock lock(m_mutex);
    if (m_cancelling) return;
    const int id = m_next_id++;
    auto task = std::make_unique<Task>();
    task->id = id;
    task->name = std::move(name);
    task->thread = std::thread([this, id, body = std::move(body)] {
        t_task_id = id;
        {
            std::unique_lock l(m_mutex);
            wait_turn(l, *m_tasks.at(id));
            if (m_cancelling && m_cancel_target == id) {
                finish_current(l, id);
                return;
            }
        }
        try {
            body();
        } catch (const platform::TaskCancelled&) {
        } catch (const platform::ListenerClosed&) {
        } catch (const std::exception&) {
            // A worker's own failure ends that worker only, as on a real thread.
        }
        std::unique_lock l(m_mutex);
        finish_current(l, id);
    });
    m_tasks.emplace(id, std::move(task));
    enqueue(m_now_us, id);
    // The dispatcher may be idle, waiting for work from another thread.
    m_dispatcher.notify_one();
}

std::unique_ptr<platform::Mutex> SimClock::make_mutex() {
    return std::make_unique<SimMutex>(*this);
}

bool SimClock::dispatch_next(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        if (m_stop) return false;
        if (m_queue.empty()) {
            if (!m_open) return false;  // everything waits on something that never comes
            m_dispatcher.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            continue;
        }
        const auto first = *m_queue.begin();
        const auto [at, seq, id] = first;
        if (m_real_time && at > m_now_us) {
            // Let the real time pass; work that another thread brings meanwhile comes first.
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::microseconds(at - m_now_us);
            if (m_dispatcher.wait_until(lock, deadline,
                                        [&] { return m_stop || *m_queue.begin() != first; }))
                continue;
        }
        m_queue.erase(m_queue.begin());
        if (m_tasks.at(id)->finished) continue;
        if (at > m_now_us) m_now_us = at;
        m_running = id;
        m_tasks.at(id)->turn.notify_one();
        return true;
    }
}

int SimClock::run_until_finished(const std::string& task_name) {
    std::unique_lock lock(m_mutex);
    auto target_done = [&] {
        for (auto& [id, t] : m_tasks)
            if (t->name == task_name) return t->finished;
        return false;
    };
    while (!target_done()) {
        m_dispatcher.wait(lock, [&] { return m_running == -1; });
        if (target_done() || !dispatch_next(lock)) break;
    }
    return drop_remaining(lock);
}

int SimClock::drop_remaining(std::unique_lock<std::mutex>& lock) {
    // One task at a time, so that no two unwind at once.
    m_cancelling = true;
    m_queue.clear();
    int dropped = 0;
    for (auto& [id, task] : m_tasks) {
        if (!task->finished) {
            ++dropped;
            m_cancel_target = id;
            task->turn.notify_one();
            m_dispatcher.wait(lock, [&] { return task->finished; });
        }
        lock.unlock();
        if (task->thread.joinable()) task->thread.join();
        lock.lock();
    }
    m_cancel_target = -1;
    return dropped;
}

}  // namespace mavu::sim
