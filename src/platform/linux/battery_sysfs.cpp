/*
 * Works out the battery charge and whether the machine is plugged in from the power supply entries
 * under sysfs. One pass over the entries adds batteries and external supplies into a single
 * Reading, and the percentage and the plugged state are derived from it afterwards.
 */
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/linux/power_sysfs.h"
#include "platform/linux/sysfs_files.h"

namespace mavu::linux_backend {
namespace {

namespace fs = std::filesystem;

struct Reading {
    bool any_battery = false;
    long now = 0, full = 0;  // energy or charge, summed over the batteries that give both
    bool all_have_amounts = true;
    long capacity_sum = 0;
    int capacity_count = 0;
    bool external_online = false;
    bool any_external = false;
    bool battery_charging = false;
};

// A system battery; "Device" scope marks batteries of peripherals.
bool is_system_battery(const fs::path& supply) {
    return read_text(supply / "type").value_or("") == "Battery" &&
           read_text(supply / "scope").value_or("") != "Device";
}

void add_battery(const fs::path& supply, Reading& r) {
    r.any_battery = true;
    auto now = read_number(supply / "energy_now");
    auto full = read_number(supply / "energy_full");
    // Both values are replaced together, so a charge is never divided by an energy.
    if (!now || !full) {
        now = read_number(supply / "charge_now");
        full = read_number(supply / "charge_full");
    }
    if (now && full && *full > 0) {
        r.now += *now;
        r.full += *full;
    } else {
        // One battery without amounts rules out the summed ratio for all, as the sum would leave
        // that battery out.
        r.all_have_amounts = false;
    }
    if (auto capacity = read_number(supply / "capacity")) {
        r.capacity_sum += *capacity;
        ++r.capacity_count;
    }
    const auto status = read_text(supply / "status").value_or("");
    if (status == "Charging" || status == "Full" || status == "Not charging")
        r.battery_charging = true;
}

void add_external(const fs::path& supply, Reading& r) {
    const auto online = read_number(supply / "online");
    // A supply that does not tell its state must not count as external, or it would hide the
    // battery's own status.
    if (!online) return;
    r.any_external = true;
    if (*online == 1) r.external_online = true;
}

}  // namespace

std::optional<platform::BatteryState> SysfsBattery::read() {
    const fs::path folder = fs::path(m_root) / "class" / "power_supply";
    Reading r;
    for (const auto& supply : sorted_entries(folder)) {
        // A peripheral's battery matches neither branch and is skipped.
        if (is_system_battery(supply))
            add_battery(supply, r);
        else if (read_text(supply / "type").value_or("") != "Battery")
            add_external(supply, r);
    }
    if (!r.any_battery) return std::nullopt;

    long percent;
    // Adding half the divisor rounds to nearest: 455 of 1000 gives 46000 / 1000 = 46. The fallback
    // averages capacities: 80 and 45 give 126 / 2 = 63.
    if (r.all_have_amounts && r.full > 0)
        percent = (r.now * 100 + r.full / 2) / r.full;
    else if (r.capacity_count > 0)
        percent = (r.capacity_sum + r.capacity_count / 2) / r.capacity_count;
    else
        throw std::runtime_error("the battery charge cannot be read under " + folder.string());
    const bool plugged = r.any_external ? r.external_online : r.battery_charging;
    // An amount above full, such as 1020 of 1000, is reported as 100.
    return platform::BatteryState{static_cast<int>(std::clamp(percent, 0L, 100L)), plugged};
}

}  // namespace mavu::linux_backend
