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

/// One session and the volume it is to get.
struct SessionVolume {
    AudioSession session;
    double volume = 1.0;
};

class AudioSessions {
  public:
    virtual ~AudioSessions() = default;
    /// The sessions playing now.
    virtual std::vector<AudioSession> list() = 0;
    /// Volume 0.0 .. 1.0. Throws when the session cannot be set.
    virtual void set_volume(const AudioSession& session, double volume) = 0;
    /// Sets several sessions in the order given; a backend whose requests travel to a server
    /// sends them together. Throws as set_volume; by default the first failure leaves the rest
    /// unset.
    virtual void set_volumes(const std::vector<SessionVolume>& changes) {
        for (const auto& change : changes) set_volume(change.session, change.volume);
    }
};

}  // namespace mavu::platform
