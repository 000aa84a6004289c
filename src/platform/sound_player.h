#pragma once

#include <string>

namespace mavu::platform {

/// Plays the alarm sounds. Called by the alarm, timer and reminder workers, from several
/// threads at once: each sound is played whole (a backend may take turns or mix them).
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    /// Plays a WAV file of the program's vocabulary ("C:/Windows/Media/Alarm01.wav") to its end
    /// and returns then; it blocks the calling thread meanwhile. Each backend maps the name to
    /// a sound of its own system. Throws a std::exception saying why when the sound cannot be
    /// played: a name with no sound here (std::invalid_argument), a file that cannot be read or
    /// is no WAV file, no sound output, or the sound server failing (std::runtime_error).
    virtual void play(const std::string& file) = 0;
};

}  // namespace mavu::platform
