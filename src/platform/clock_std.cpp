/*
 * Serves time, waits, tasks and random picks from the standard library. Local time is the system
 * clock's UTC reading plus the zone offset, and each task runs on its own detached thread. Tasks
 * keep the raw log pointer, so the logger must outlive them.
 */
#include "platform/clock_std.h"

#include <ctime>
#include <mutex>
#include <random>
#include <thread>

#include "platform/local_offset.h"

namespace mavu::platform {
namespace {

class StdMutex final : public Mutex {
  public:
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }

  private:
    std::mutex m_mutex;
};

}  // namespace

LocalTime StdClock::now() {
    using namespace std::chrono;
    const auto sys_now = time_point_cast<microseconds>(system_clock::now());
    // The offset is looked up for the very instant it is added to: 12:00 UTC at +2 h gives 14:00.
    const std::time_t since_epoch = system_clock::to_time_t(sys_now);
    return LocalTime{sys_now.time_since_epoch() + local_utc_offset(since_epoch)};
}

void StdClock::sleep(double seconds) {
    // The negated test also returns at once for NaN.
    if (!(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void StdClock::start_task(std::string name, std::function<void()> body) {
    // The task may outlive this clock object, so it keeps only the log.
    std::thread([log = m_log, name = std::move(name), body = std::move(body)] {
        // An exception leaving a thread's function would call std::terminate and end the process.
        try {
            body();
        } catch (const std::exception& e) {
            if (log) log->debug("task " + name + " ended: " + e.what());
        } catch (...) {
            // Closing signals (the phrase source closed) end the task without a message.
        }
    }).detach();
}

std::unique_ptr<Mutex> StdClock::make_mutex() {
    return std::make_unique<StdMutex>();
}

struct StdRandom::Impl {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
};

StdRandom::StdRandom() : m_impl(std::make_unique<Impl>()) {}
StdRandom::~StdRandom() = default;

int StdRandom::below(int n) {
    // The distribution needs n - 1 >= 0; n = 6 draws 0 to 5.
    if (n <= 1) return 0;
    std::lock_guard lock(m_impl->mutex);
    return std::uniform_int_distribution<int>(0, n - 1)(m_impl->engine);
}

}  // namespace mavu::platform
