#pragma once
// A minimal real clock for the benchmarks: wall time, real sleeps, detached threads.

#include "platform/clock.h"

namespace mavu::bench {

class BenchClock final : public platform::Clock {
  public:
    platform::LocalTime now() override;
    void sleep(double seconds) override;
    void start_task(std::string name, std::function<void()> body) override;
    std::unique_ptr<platform::Mutex> make_mutex() override;
};

}  // namespace mavu::bench
