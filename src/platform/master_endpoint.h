#pragma once

namespace mavu::platform {

/// The master volume of the output device that is the default at each call, in decibels, as
/// the volume curve speaks them (about -28 dB at the silent end of the user's scale, 0 dB at
/// its top; volume_curve::scale). Every call may come from any thread (replies, alarms and
/// the volume commands use it at once). Both calls throw std::runtime_error, saying why, when
/// there is no output device or it cannot be read or set.
class MasterEndpoint {
  public:
    virtual ~MasterEndpoint() = default;
    /// The level now, mute or not. A silent device reads a very low finite level (PulseAudio
    /// -200 dB), never minus infinity.
    virtual double level_db() = 0;
    /// Sets the level, keeping the balance between channels. Callers give levels of the volume
    /// curve; outside the device's own range a backend may refuse (Core Audio throws, naming the
    /// range) or go past it (PulseAudio amplifies above 0 dB).
    virtual void set_level_db(double db) = 0;
};

}  // namespace mavu::platform
