#pragma once
// The Linux platform: every service from the real backends, chosen at run time. A service
// whose display, daemon or library is missing is replaced by one that says so (see
// unavailable.h), after one line in the log, and the assistant carries on with what works.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace mavu::linux_backend {

/// Where the online services are. A service without a host is left out: asking it fails with
/// a reason.
struct OnlineOptions {
    /// The translation service (LibreTranslate's interface).
    std::string translation_host;
    /// Its key, when it wants one; never logged.
    std::string translation_api_key;
    /// Wikipedia in English.
    std::string wikipedia_host;
};

struct LinuxOptions {
    platform::Logger* log = nullptr;             ///< required
    platform::StatusDisplay* display = nullptr;  ///< required
    /// The phrase source; nullptr means none is built in, and listening reports that.
    platform::Recogniser* recogniser = nullptr;
    /// Root of the kernel's sysfs tree for battery and backlight.
    std::string sysfs_root = "/sys";
    /// X display for input (in an X11 session) and window search; empty means $DISPLAY.
    std::string x_display;
    /// D-Bus address for notifications; empty means the session bus.
    std::string notification_bus;
    /// D-Bus address of the remote desktop portal, for input on Wayland; empty means the
    /// session bus.
    std::string input_bus;
    /// The IP-geolocation service; empty means the client's default.
    std::string geolocation_host;
    OnlineOptions online;
    /// The LibreSpeed backend the speed test measures against; empty: the test fails.
    std::string speed_test_server;
};

class LinuxPlatform {
  public:
    explicit LinuxPlatform(const LinuxOptions& options);
    ~LinuxPlatform();

    /// Every pointer is set.
    platform::Platform& services() { return m_platform; }
    /// Whether a real speech engine is there (not the stand-in).
    bool has_speech() const;
    /// Whether a real master volume is there (not the stand-in).
    bool has_master_volume() const;

  private:
    struct Owned;
    std::unique_ptr<Owned> m_owned;
    platform::Platform m_platform;
};

}  // namespace mavu::linux_backend
