#pragma once
// The Windows platform: every service from the real Windows backends. A service that this build
// does not have yet on Windows is a stand-in that says so (platform/unavailable.h), after one
// line in the log, and the assistant carries on with what works.

#include <memory>

#include "platform/native.h"
#include "platform/platform.h"

namespace mavu::platform::win {

struct WinOptions {
    Logger* log = nullptr;             ///< required
    StatusDisplay* display = nullptr;  ///< required
    /// The phrase source; nullptr means none is built in, and listening reports that.
    Recogniser* recogniser = nullptr;
    /// Where the outside services are.
    ServiceHosts hosts;
};

class WinPlatform {
  public:
    /// Throws std::invalid_argument without a log or a display.
    explicit WinPlatform(const WinOptions& options);
    ~WinPlatform();

    /// Every pointer is set.
    Platform& services() { return m_platform; }
    /// Whether a real speech engine is there (not the stand-in).
    bool has_speech() const;
    /// Whether a real master volume is there (not the stand-in).
    bool has_master_volume() const;

  private:
    struct Owned;
    std::unique_ptr<Owned> m_owned;
    Platform m_platform;
};

}  // namespace mavu::platform::win
