/*
 * Plays the alarm sounds that the program knows by Windows paths as WAV files from its own sound
 * folder. One table drives both the lookup in play and the check for missing files, so a new row
 * is covered by both. A sound is read whole, then written in chunks to a PulsePlayback opened for
 * that call, which blocks until the sound has been heard.
 */
#include "platform/linux/sound_player_pulse.h"

#include <pulse/sample.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/linux/pulse_playback.h"
#include "platform/listening/wav_file.h"

namespace mavu::linux_backend {
namespace {

struct SoundRow {
    const char* name;
    const char* file;
};

// The Windows alarm sounds the program names, each played as one of our own.
constexpr SoundRow k_sounds[] = {
    {"C:/Windows/Media/Alarm01.wav", "double_beep.wav"},
    {"C:/Windows/Media/Alarm02.wav", "rising_sweep.wav"},
    {"C:/Windows/Media/Alarm03.wav", "warble.wav"},
    {"C:/Windows/Media/Alarm04.wav", "triple_chirp.wav"},
    {"C:/Windows/Media/Alarm05.wav", "falling_chime.wav"},
    {"C:/Windows/Media/Alarm06.wav", "trill.wav"},
    {"C:/Windows/Media/Alarm07.wav", "low_buzz.wav"},
    {"C:/Windows/Media/Alarm08.wav", "rising_scale.wav"},
    {"C:/Windows/Media/Alarm09.wav", "falling_sweep.wav"},
    {"C:/Windows/Media/Alarm10.wav", "morse.wav"},
};

constexpr double k_buffer_seconds = 0.25;
constexpr std::size_t k_chunk_frames = 4096;

}  // namespace

// The match is exact, case and forward slashes included; a name outside the table gives nullopt,
// never a path to open.
std::optional<std::string> sound_file_for(const std::string& name) {
    for (const auto& row : k_sounds)
        if (name == row.name) return row.file;
    return std::nullopt;
}

// An empty setting counts as unset. The default is relative to the executable: /usr/bin/mavu gives
// /usr/share/mavu/sounds.
std::string find_sound_dir(const char* setting, const std::string& executable) {
    if (setting && *setting) return setting;
    const auto bin = std::filesystem::path(executable).parent_path();
    return (bin.parent_path() / "share" / "mavu" / "sounds").string();
}

// Returns the first absent file in table order, so others may be missing too; nullopt means all
// are there.
std::optional<std::string> missing_sound(const std::string& sound_dir) {
    for (const auto& row : k_sounds)
        if (!std::filesystem::is_regular_file(std::filesystem::path(sound_dir) / row.file))
            return row.file;
    return std::nullopt;
}

PulseSoundPlayer::PulseSoundPlayer(std::string sound_dir) : m_dir(std::move(sound_dir)) {}

void PulseSoundPlayer::play(const std::string& file) {
    const auto own = sound_file_for(file);
    if (!own) throw std::invalid_argument("No sound for " + file);
    const std::string path = (std::filesystem::path(m_dir) / *own).string();
    // The sounds are our own PCM files: read whole, as the WAV reader of voice training reads.
    platform::listening::WavSound sound;
    try {
        sound = platform::listening::read_wav_sound(path);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Cannot read ") + e.what());
    }
    if (sound.channels > PA_CHANNELS_MAX)
        throw std::runtime_error("Cannot play " + path + ": unsupported channels or rate");

    PulsePlayback playback("Alarm", sound.rate, sound.channels, k_buffer_seconds);
    const std::size_t frames = sound.samples.size() / sound.channels;
    // Counts in frames, while the sample offset is frames times channels. With 10000 frames the
    // writes are 4096, 4096 and 1808; min keeps the last one inside the samples.
    for (std::size_t at = 0; at < frames; at += k_chunk_frames)
        playback.write(sound.samples.data() + at * sound.channels,
                       std::min(k_chunk_frames, frames - at));
    playback.drain();
}

}  // namespace mavu::linux_backend
