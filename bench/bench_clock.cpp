/*
 * Backs the platform clock with the system's own: the time of day shifted to local time, sleeps
 * that block the calling thread, and tasks on detached threads.
 */
#include "bench_clock.h"

#include <ctime>
#include <mutex>
#include <thread>

namespace mavu::bench {
namespace {

class BenchMutex final : public platform::Mutex {
  public:
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }

  private:
    std::mutex m_mutex;
};

}  // namespace

platform::LocalTime BenchClock::now() {
    const auto utc = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(utc);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is the seconds east of UTC, so at UTC+2 the count runs 7200 s ahead of the
    // epoch's.
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::microseconds>(utc.time_since_epoch()) +
        std::chrono::seconds(local.tm_gmtoff);
    return platform::LocalTime(since_epoch);
}

void BenchClock::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void BenchClock::start_task(std::string, std::function<void()> body) {
    // Nothing joins the thread, so whatever the body refers to must outlive it.
    std::thread([body = std::move(body)] {
        try {
            body();
        } catch (...) {
            // An escaping exception ends this task only.
        }
    }).detach();
}

std::unique_ptr<platform::Mutex> BenchClock::make_mutex() {
    return std::make_unique<BenchMutex>();
}

}  // namespace mavu::bench
