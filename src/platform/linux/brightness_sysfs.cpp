/*
 * Reads and sets the screen backlight through number files under the sysfs root, as a percentage
 * for callers and in raw device units inside. Reading and fading each choose the device anew on
 * every call, and throw when its files give no number or its maximum is not positive. Fading sends
 * a series of raw values through set_raw, which writes the file itself or hands the value to the
 * setter.
 */
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "platform/linux/power_sysfs.h"
#include "platform/linux/sysfs_files.h"

namespace mavu::linux_backend {
namespace {

namespace fs = std::filesystem;

// The kernel's advice: firmware interfaces first, then platform drivers, raw registers last.
constexpr std::array<std::string_view, 3> k_type_order = {"firmware", "platform", "raw"};
constexpr int k_fade_steps = 10;
constexpr double k_fade_step_seconds = 0.025;

std::size_t type_rank(const fs::path& device) {
    // An unreadable or unlisted type ranks 3, behind raw, so such a device is still chosen when
    // there is no better one.
    const auto type = read_text(device / "type").value_or("");
    const auto it = std::find(k_type_order.begin(), k_type_order.end(), type);
    return static_cast<std::size_t>(it - k_type_order.begin());
}

long read_required(const fs::path& file) {
    const auto value = read_number(file);
    if (!value) throw std::runtime_error("cannot read the screen brightness from " + file.string());
    return *value;
}

}  // namespace

std::string SysfsBrightness::device_folder() const {
    const fs::path folder = fs::path(m_root) / "class" / "backlight";
    auto devices = sorted_entries(folder);
    if (devices.empty())
        throw std::runtime_error("no screen backlight found under " + folder.string());
    std::stable_sort(devices.begin(), devices.end(),
                     [](const auto& a, const auto& b) { return type_rank(a) < type_rank(b); });
    return devices.front().string();
}

int SysfsBrightness::current() {
    const fs::path device = device_folder();
    const long max = read_required(device / "max_brightness");
    if (max <= 0) throw std::runtime_error("the backlight " + device.string() + " has no range");
    const long value = read_required(device / "brightness");
    return static_cast<int>(std::lround(100.0 * static_cast<double>(value) / max));
}

void SysfsBrightness::set_raw(const std::string& folder, long value) {
    const fs::path file = fs::path(folder) / "brightness";
    if (::access(file.c_str(), W_OK) == 0) {
        std::ofstream out(file);
        out << value << '\n';
        // The flush brings a failed write out before the stream is tested; such a failure then
        // goes on to the setter.
        out.flush();
        if (out) return;
    }
    if (!m_setter) throw std::runtime_error("cannot set the screen brightness in " + file.string());
    m_setter(fs::path(folder).filename().string(), value);
}

void SysfsBrightness::fade_to(int percent) {
    const fs::path device = device_folder();
    const long max = read_required(device / "max_brightness");
    if (max <= 0) throw std::runtime_error("the backlight " + device.string() + " has no range");
    const long from = read_required(device / "brightness");
    const long to = std::lround(std::clamp(percent, 0, 100) * static_cast<double>(max) / 100.0);
    long last = from;
    for (int step = 1; step <= k_fade_steps; ++step) {
        // Counting from the start value makes the last step land exactly on the target. From 100
        // to 105 the integer division gives 100, 101, 101, 102 and so on up to 105; repeats are
        // skipped, which leaves five writes.
        const long value = from + (to - from) * step / k_fade_steps;
        if (value == last) continue;
        // Nothing has been written while last still equals from, so the first change comes without
        // a wait.
        if (last != from) m_clock.sleep(k_fade_step_seconds);
        set_raw(device.string(), value);
        last = value;
    }
}

}  // namespace mavu::linux_backend
