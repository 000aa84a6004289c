#pragma once
// The battery as the system's power status reports it.

#include <windows.h>

#include <optional>

#include "platform/battery.h"

namespace mavu::platform::win {

/// The battery record of a power status: nothing when the machine has no system battery
/// (BatteryFlag 128) or when the charge or the power line is unknown (255); the percentage is
/// limited to 0..100 and plugged means the power line is online.
std::optional<BatteryState> battery_from(const SYSTEM_POWER_STATUS& status);

/// GetSystemPowerStatus. read() throws SystemError when the status cannot be read.
class PowerStatusBattery final : public Battery {
  public:
    std::optional<BatteryState> read() override;
};

}  // namespace mavu::platform::win
