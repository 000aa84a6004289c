#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mavu::platform {

/// One application's audio stream on the default output device.
struct AudioSession {
    std::uint32_t id = 0;
    std::string name;
    bool own = false;  ///< belongs to the assistant's own process
};

class AudioSessions {
  public:
    virtual ~AudioSessions() = default;
    /// The sessions playing now.
    virtual std::vector<AudioSession> list() = 0;
    /// Volume 0.0 .. 1.0. Throws when the session cannot be set.
    virtual void set_volume(const AudioSession& session, double volume) = 0;
};

}  // namespace mavu::platform
