/*
 * Reads the system's power status and turns it into a battery record; the decoding stands apart
 * from the system call, so battery_from works on a status from anywhere.
 */
#include "platform/win/battery_win.h"

#include <algorithm>

#include "platform/win/system_error.h"

namespace mavu::platform::win {
namespace {

constexpr BYTE k_unknown = 255;
constexpr BYTE k_no_system_battery = 128;

}  // namespace

std::optional<BatteryState> battery_from(const SYSTEM_POWER_STATUS& status) {
    if (status.BatteryFlag == k_unknown || (status.BatteryFlag & k_no_system_battery) != 0)
        return std::nullopt;
    if (status.BatteryLifePercent == k_unknown || status.ACLineStatus == k_unknown)
        return std::nullopt;
    // A charge of 255 has returned above, so only a value such as 130 is cut to 100 here.
    return BatteryState{std::min<int>(status.BatteryLifePercent, 100), status.ACLineStatus == 1};
}

std::optional<BatteryState> PowerStatusBattery::read() {
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status)) throw_last_error("GetSystemPowerStatus");
    return battery_from(status);
}

}  // namespace mavu::platform::win
