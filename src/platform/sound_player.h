#pragma once

#include <string>

namespace mavu::platform {

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    /// Plays a WAV file of the program's vocabulary ("C:/Windows/Media/Alarm01.wav") to its end.
    virtual void play(const std::string& file) = 0;
};

}  // namespace mavu::platform
