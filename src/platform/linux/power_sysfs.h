#pragma once
// Battery and screen brightness from the kernel's sysfs tree. The root of the tree is a
// setting ("/sys" on a real machine) so that tests can point it at a tree of their own.

#include <functional>
#include <string>

#include "platform/battery.h"
#include "platform/brightness.h"
#include "platform/clock.h"

namespace mavu::linux_backend {

inline constexpr const char* k_sysfs_root = "/sys";

/// Reads ROOT/class/power_supply. The charge is that of every system battery together (device
/// batteries such as a mouse's do not count); plugged means a mains, USB or other external
/// supply reports itself online, or, where no supply reports that, a battery reports charging
/// or full. Throws std::runtime_error when a battery is there but cannot be read.
class SysfsBattery final : public platform::Battery {
  public:
    explicit SysfsBattery(std::string root = k_sysfs_root) : m_root(std::move(root)) {}
    std::optional<platform::BatteryState> read() override;

  private:
    std::string m_root;
};

/// Sets the raw value of a backlight device by name when its sysfs file is not writable by this
/// process (the session manager's way); throws when it cannot.
using BacklightSetter = std::function<void(const std::string& device, long value)>;

/// Reads ROOT/class/backlight (firmware devices first, then platform, then raw). A fade moves
/// the brightness to its target in small steps over about a quarter of a second, writing the
/// sysfs file where this process may, else through the setter. Targets are limited to 0..100.
/// Both calls throw std::runtime_error when there is no backlight or it cannot be set.
class SysfsBrightness final : public platform::Brightness {
  public:
    SysfsBrightness(platform::Clock& clock, std::string root = k_sysfs_root,
                    BacklightSetter setter = {})
        : m_clock(clock), m_root(std::move(root)), m_setter(std::move(setter)) {}
    int current() override;
    void fade_to(int percent) override;

  private:
    std::string device_folder() const;
    void set_raw(const std::string& folder, long value);

    platform::Clock& m_clock;
    std::string m_root;
    BacklightSetter m_setter;
};

/// logind's SetBrightness("backlight", device, value) for the caller's session, over the D-Bus
/// system bus. Throws std::runtime_error with logind's error text.
void set_backlight_through_logind(const std::string& device, long value);

}  // namespace mavu::linux_backend
