#pragma once
// The simulated battery: the state the script last set, or none.

#include <optional>

#include "platform/battery.h"
#include "platform/sim/script.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimBattery final : public platform::Battery {
  public:
    std::optional<platform::BatteryState> read() override { return m_state; }
    void take(const sim::Battery& d) {
        if (d.percent)
            m_state = platform::BatteryState{*d.percent, d.plugged};
        else
            m_state.reset();
    }

  private:
    std::optional<platform::BatteryState> m_state;
};

}  // namespace mavu::sim
