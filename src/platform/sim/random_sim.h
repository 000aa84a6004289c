#pragma once
// The simulated random numbers: picks seeded by the script, the same on every machine.

#include <cstdint>
#include <random>

#include "platform/random.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimRandom final : public platform::Random {
  public:
    explicit SimRandom(unsigned long long seed) : m_engine(seed) {}
    int below(int n) override {
        if (n <= 1) return 0;
        // Rejection sampling: the same picks on every standard library.
        const auto range = static_cast<std::uint64_t>(n);
        const std::uint64_t limit = (std::mt19937_64::max() / range) * range;
        std::uint64_t v;
        do v = m_engine();
        while (v >= limit);
        return static_cast<int>(v % range);
    }

  private:
    std::mt19937_64 m_engine;
};

}  // namespace mavu::sim
