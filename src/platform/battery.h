#pragma once

#include <optional>

namespace mavu::platform {

struct BatteryState {
    int percent = 0;  ///< 0 .. 100
    bool plugged = false;
};

class Battery {
  public:
    virtual ~Battery() = default;
    /// Nothing when the machine has no battery.
    virtual std::optional<BatteryState> read() = 0;
};

}  // namespace mavu::platform
