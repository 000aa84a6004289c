#pragma once
// WAV playback on PulseAudio, with the program's alarm sound names mapped to the sounds that
// ship with Mavu.

#include <optional>
#include <string>

#include "platform/sound_player.h"

namespace mavu::linux_backend {

/// The file name, inside the sound folder, of a sound of the program's vocabulary
/// ("C:/Windows/Media/Alarm01.wav" .. "C:/Windows/Media/Alarm10.wav"); nothing for a name the
/// table does not know.
std::optional<std::string> sound_file_for(const std::string& name);

/// The folder of the sounds: the setting (the MAVU_SOUND_DIR environment variable) when it is
/// given and not empty, else share/mavu/sounds beside the folder of the executable
/// (<prefix>/bin/mavu finds <prefix>/share/mavu/sounds; the build tree has the same layout).
std::string find_sound_dir(const char* setting, const std::string& executable);

/// The first sound of the table that is not a file in the folder; nothing when all are there.
std::optional<std::string> missing_sound(const std::string& sound_dir);

class PulseSoundPlayer final : public platform::SoundPlayer {
  public:
    explicit PulseSoundPlayer(std::string sound_dir);

    /// Plays the file that the name maps to, from the sound folder, to the default sink, and
    /// returns when the server has played its last sample. Any format libsndfile reads is
    /// played as 16-bit samples at the file's rate and channels. Throws std::invalid_argument
    /// for a name the table does not know and std::runtime_error when the file cannot be read
    /// or the server fails. Safe from every thread; calls may play at the same time.
    void play(const std::string& file) override;

    const std::string& sound_dir() const { return m_dir; }

  private:
    std::string m_dir;
};

}  // namespace mavu::linux_backend
