#pragma once
// The real clock: wall time, real sleeps and one detached thread per task. Portable C++ only.

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/random.h"

namespace mavu::platform {

class StdClock final : public Clock {
  public:
    /// log, when given, receives one line for every task that ends with an error.
    explicit StdClock(Logger* log = nullptr) : m_log(log) {}

    /// Local time through the C library's time-zone rules (platform/local_offset.h).
    LocalTime now() override;
    void sleep(double seconds) override;
    /// A detached thread; it ends with the process. An exception that escapes body (including
    /// platform::ListenerClosed) ends that thread only.
    void start_task(std::string name, std::function<void()> body) override;
    /// A std::mutex.
    std::unique_ptr<Mutex> make_mutex() override;

  private:
    Logger* m_log;
};

/// Uniform picks from a generator seeded by std::random_device. Safe from every thread.
class StdRandom final : public Random {
  public:
    StdRandom();
    ~StdRandom() override;
    int below(int n) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace mavu::platform
