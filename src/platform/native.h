#pragma once
// The real backends of the operating system the program is built for. Each system's backend
// folder (platform/linux, ...) implements make_native_platform; the shell names no backend
// class of its own.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace mavu::platform {

/// Where the outside services are reached; an empty host means the backend's default.
struct ServiceHosts {
    std::string geolocation;
    /// The translation service (LibreTranslate's interface), and its key when it wants one
    /// (never logged).
    std::string translation;
    std::string translation_api_key;
    /// Wikipedia in English.
    std::string wikipedia;
    /// The speed-test server (a LibreSpeed backend); empty: the speed test fails.
    std::string speed_test;
};

struct NativeOptions {
    Logger* log = nullptr;             ///< required
    StatusDisplay* display = nullptr;  ///< required
    /// The phrase source; nullptr means none is built in, and listening reports that.
    Recogniser* recogniser = nullptr;
    /// Where the system's battery and backlight are read; empty means the system's own place.
    std::string hardware_root;
    ServiceHosts hosts;
};

/// Every service of the real backends. A service whose display, daemon or library is missing
/// is replaced by one that says so, after one line in the log.
class NativePlatform {
  public:
    virtual ~NativePlatform() = default;
    /// Every pointer is set.
    virtual Platform& services() = 0;
    /// Whether a real speech engine is there (not the stand-in).
    virtual bool has_speech() const = 0;
    /// Whether a real master volume is there (not the stand-in).
    virtual bool has_master_volume() const = 0;
};

/// Throws std::invalid_argument without a log or a display.
std::unique_ptr<NativePlatform> make_native_platform(const NativeOptions& options);

}  // namespace mavu::platform
