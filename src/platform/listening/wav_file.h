#pragma once
// WAV files: recordings the user made elsewhere, read for voice training, and the alarm sounds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavu::platform::listening {

/// The largest WAV file read: a prompt read aloud is seconds long, not minutes.
constexpr std::size_t k_max_wav_bytes = 32u << 20;

/// The audio of a WAV file's bytes as 16 kHz mono: integer PCM of 8 to 32 bits or 32-bit float,
/// at any rate from 8 to 192 kHz, its channels mixed. Throws std::runtime_error saying what is
/// wrong with the bytes.
std::vector<std::int16_t> wav_as_16k_mono(std::string_view bytes);

/// The same read from a file (UTF-8 path); the message names the file.
std::vector<std::int16_t> read_wav_as_16k_mono(const std::string& path);

/// A WAV file's audio as it is stored: its rate, its channels and its samples interleaved.
struct WavSound {
    unsigned rate = 0;
    unsigned channels = 0;
    std::vector<std::int16_t> samples;
};

/// The audio of a WAV file's bytes of the forms wav_as_16k_mono reads, at its own rate and
/// channels, each sample as 16 bits. Throws std::runtime_error saying what is wrong.
WavSound wav_sound(std::string_view bytes);

/// The same read from a file (UTF-8 path); the message names the file.
WavSound read_wav_sound(const std::string& path);

}  // namespace mavu::platform::listening
