#pragma once
// The screen brightness: through WMI's monitor brightness classes (root\wmi), which laptop
// panels answer, and else through the monitor configuration API (DDC/CI), which external
// monitors answer. The fade itself is the same over both.

#include <memory>
#include <string>
#include <vector>

#include "platform/brightness.h"
#include "platform/clock.h"

namespace mavu::platform::win {

/// One way of reaching the screen brightness, in percent of its range.
class BrightnessControl {
  public:
    virtual ~BrightnessControl() = default;
    /// What it is, for messages ("WMI").
    virtual std::string name() const = 0;
    /// Throws when this way finds no display that answers, or the display refuses.
    virtual int read() = 0;
    virtual void write(int percent) = 0;
};

/// WmiMonitorBrightness (reading) and WmiMonitorBrightnessMethods.WmiSetBrightness (setting)
/// of the active monitors, COM initialised on the calling thread for each call.
std::unique_ptr<BrightnessControl> make_wmi_brightness();

/// GetMonitorBrightness and SetMonitorBrightness of the primary display's physical monitors.
std::unique_ptr<BrightnessControl> make_monitor_config_brightness();

/// The brightness through the first control that can read it, in the order given. A fade reads
/// the brightness, then moves it to the target, limited to 0..100, in ten even steps a
/// fortieth of a second apart, all through the control that read it; values that do not change
/// are not written. Both calls throw std::runtime_error naming every control's failure when no
/// control can read the brightness, and the control's failure when a step cannot be set (the
/// fade stops there). Calls run one at a time.
class FadingBrightness final : public Brightness {
  public:
    FadingBrightness(Clock& clock, std::vector<std::unique_ptr<BrightnessControl>> controls);
    int current() override;
    void fade_to(int percent) override;

  private:
    struct Reading {
        BrightnessControl* control;
        int percent;
    };
    Reading read_first();

    Clock& m_clock;
    std::vector<std::unique_ptr<BrightnessControl>> m_controls;
    std::unique_ptr<Mutex> m_mutex;
};

}  // namespace mavu::platform::win
