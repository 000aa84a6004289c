/*
 * Reads and fades the screen brightness over an ordered list of ways to reach it. Both calls take
 * the lock and ask the controls in turn until one can be read, and a fade then does all its writes
 * through that one. The lock is held through the pauses too, so another call waits until a running
 * fade has ended.
 */
#include "platform/win/brightness_win.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace mavu::platform::win {
namespace {

constexpr int k_fade_steps = 10;
constexpr double k_fade_step_seconds = 0.025;

}  // namespace

FadingBrightness::FadingBrightness(Clock& clock,
                                   std::vector<std::unique_ptr<BrightnessControl>> controls)
    : m_clock(clock), m_controls(std::move(controls)), m_mutex(clock.make_mutex()) {}

FadingBrightness::Reading FadingBrightness::read_first() {
    std::string failures;
    for (auto& control : m_controls) {
        try {
            return {control.get(), control->read()};
        } catch (const std::exception& e) {
            failures += (failures.empty() ? "" : "; ") + control->name() + ": " + e.what();
        }
    }
    if (failures.empty()) failures = "there is no way to reach it on this build";
    throw std::runtime_error("cannot read the screen brightness (" + failures + ")");
}

int FadingBrightness::current() {
    std::lock_guard lock(*m_mutex);
    return read_first().percent;
}

void FadingBrightness::fade_to(int percent) {
    std::lock_guard lock(*m_mutex);
    const auto [control, from] = read_first();
    const int to = std::clamp(percent, 0, 100);
    int last = from;
    for (int step = 1; step <= k_fade_steps; ++step) {
        // Worked out from the start each time, so rounding does not add up and step 10 lands on
        // the target: 50 to 53 gives 50 three times, 51 three times, 52 three times, then 53.
        const int value = from + (to - from) * step / k_fade_steps;
        if (value == last) continue;
        // No pause before the first write, only between writes.
        if (last != from) m_clock.sleep(k_fade_step_seconds);
        try {
            control->write(value);
        } catch (const std::exception& e) {
            throw std::runtime_error("cannot set the screen brightness to " +
                                     std::to_string(value) + " (" + control->name() + ": " +
                                     e.what() + ")");
        }
        last = value;
    }
}

}  // namespace mavu::platform::win
