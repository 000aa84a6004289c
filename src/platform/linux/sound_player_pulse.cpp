/*
 * Plays a named alarm sound by decoding a file with libsndfile and streaming it through
 * PulsePlayback. Playing maps the name through a fixed table, opens the file in the sound folder,
 * checks its format, then alternates reads with blocking writes until the file ends, and drains.
 * Each call has its own file handle and stream and only reads the table and folder name, which is
 * why calls can overlap.
 */
#include "platform/linux/sound_player_pulse.h"

#include <pulse/sample.h>
#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/linux/pulse_playback.h"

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
// At 48000 Hz this is about 85 ms of sound, well below the 250 ms buffer, and a file of any length
// needs only this much memory.
constexpr sf_count_t k_chunk_frames = 4096;

// Closes the file on every way out of play, including exceptions from PulsePlayback; unique_ptr
// skips it for a null handle.
struct CloseSound {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, CloseSound>;

}  // namespace

std::optional<std::string> sound_file_for(const std::string& name) {
    // The whole name must match exactly, case and forward slashes included.
    for (const auto& row : k_sounds)
        if (name == row.name) return row.file;
    return std::nullopt;
}

std::string find_sound_dir(const char* setting, const std::string& executable) {
    if (setting && *setting) return setting;
    const auto bin = std::filesystem::path(executable).parent_path();
    return (bin.parent_path() / "share" / "mavu" / "sounds").string();
}

std::optional<std::string> missing_sound(const std::string& sound_dir) {
    // A symbolic link to a regular file counts as present; a folder of that name does not.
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
    // libsndfile expects a zeroed format field when it opens a file for reading, hence the braces.
    SF_INFO info{};
    SoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
    // A failed open leaves no handle to ask, so the null argument fetches the library's global
    // error.
    if (!sound) throw std::runtime_error("Cannot read " + path + ": " + sf_strerror(nullptr));
    // Must come before the casts to unsigned and the chunk size below, which rely on positive
    // values.
    if (info.channels < 1 || info.channels > static_cast<int>(PA_CHANNELS_MAX) ||
        info.samplerate <= 0)
        throw std::runtime_error("Cannot play " + path + ": unsupported channels or rate");

    PulsePlayback playback("Alarm", static_cast<unsigned>(info.samplerate),
                           static_cast<unsigned>(info.channels), k_buffer_seconds);
    // Reads are counted in frames, but the buffer in samples: 4096 stereo frames need 8192 shorts.
    std::vector<short> chunk(static_cast<std::size_t>(k_chunk_frames * info.channels));
    sf_count_t frames = 0;
    while ((frames = sf_readf_short(sound.get(), chunk.data(), k_chunk_frames)) > 0)
        playback.write(chunk.data(), static_cast<std::size_t>(frames));
    // The loop ends on 0 for both the end of the file and a read failure; only the error state
    // tells them apart. Sound decoded before a failure has already been sent.
    if (sf_error(sound.get()) != SF_ERR_NO_ERROR)
        throw std::runtime_error("Cannot read " + path + ": " + sf_strerror(sound.get()));
    playback.drain();
}

}  // namespace mavu::linux_backend
