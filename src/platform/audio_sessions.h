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

/// Other programs' audio, turned down while the assistant speaks or rings. Every call may come
/// from any thread (replies and alarms use it at once).
class AudioSessions {
  public:
    virtual ~AudioSessions() = default;
    /// The sessions of the default output device now; none where there are none to be had (no
    /// device, no sessions on this system). Throws std::runtime_error when the system cannot be
    /// asked.
    virtual std::vector<AudioSession> list() = 0;
    /// Sets a session of an earlier list() to the volume, 0.0 .. 1.0, keeping its balance; a
    /// backend may refuse any other session with std::invalid_argument. A session that has
    /// ended since is left alone without an error. Throws std::invalid_argument for a volume
    /// outside 0.0 .. 1.0 (nothing is set), and std::runtime_error when a session that is there
    /// cannot be set.
    virtual void set_volume(const AudioSession& session, double volume) = 0;
    /// Sets several sessions in the order given; a backend whose requests travel to a server
    /// sends them together. Throws the first failure, as set_volume would; by default it leaves
    /// the rest unset, while a backend that sends them together sets every other one first.
    virtual void set_volumes(const std::vector<SessionVolume>& changes) {
        for (const auto& change : changes) set_volume(change.session, change.volume);
    }
};

}  // namespace mavu::platform
