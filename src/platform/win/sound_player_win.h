#pragma once
// WAV playback on Windows with PlaySoundW.

#include <string>

#include "platform/sound_player.h"

namespace mavu::platform::win {

/// The format a WAV file declares in its "fmt " chunk.
struct WavFormat {
    unsigned format_tag = 0;  ///< 1: PCM, 3: IEEE float, 0xFFFE: extensible
    unsigned channels = 0;
    unsigned long samples_per_second = 0;
    unsigned bits_per_sample = 0;
};

/// The format of a RIFF WAVE file from its first bytes. Throws std::runtime_error saying what
/// is wrong: not RIFF WAVE, or no complete "fmt " chunk before the data.
WavFormat read_wav_format(const std::string& bytes);

/// Plays WAV files (the path as given, "C:/Windows/Media/Alarm01.wav") with PlaySoundW,
/// synchronously and never the system's default sound in place of a missing file.
class WinSoundPlayer final : public platform::SoundPlayer {
  public:
    /// Returns when the sound has played to its end. PlaySoundW plays one sound per process at
    /// a time and stops a sound that is playing when another starts, so calls from several
    /// threads take turns, each sound played whole. Throws OsError naming the file and the
    /// reason: the file cannot be opened, it is not a WAV file (std::runtime_error), the
    /// computer has no sound output, the output takes no sound of its format, or PlaySoundW
    /// failed.
    void play(const std::string& file) override;
};

}  // namespace mavu::platform::win
