#include "platform/listening/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "platform/listening/file_bytes.h"
#include "platform/listening/resample.h"

namespace mavu::platform::listening {
namespace {

std::uint32_t le32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    // Takes the highest byte first: 80 3E 00 00 becomes 0x3E80, which is 16000. The cast stops
    // bytes above 0x7F from being sign-extended.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::uint16_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

// bits is the size of one sample, block the bytes of one frame across all channels: 4 for 16-bit
// stereo.
struct Format {
    unsigned tag = 0, channels = 0, rate = 0, bits = 0, block = 0;
};

constexpr unsigned k_pcm = 1, k_float = 3, k_extensible = 0xFFFE;

Format format_of(std::string_view chunk) {
    if (chunk.size() < 16) throw std::runtime_error("its format chunk is too short");
    // Follows the order of Format's fields, not of the chunk, hence offset 14 before 12.
    Format f{le16(chunk, 0), le16(chunk, 2), le32(chunk, 4), le16(chunk, 14), le16(chunk, 12)};
    // The extensible form names the sample format in the first two bytes of its sub-format.
    if (f.tag == k_extensible) {
        if (chunk.size() < 26) throw std::runtime_error("its extensible format chunk is too short");
        f.tag = le16(chunk, 24);
    }
    if (f.tag != k_pcm && f.tag != k_float)
        throw std::runtime_error("it is compressed (format " + std::to_string(f.tag) +
                                 "); save it as PCM");
    if (f.channels < 1 || f.channels > 8)
        throw std::runtime_error("it has " + std::to_string(f.channels) + " channels");
    if (f.rate < 8000 || f.rate > 192000)
        throw std::runtime_error("its sample rate " + std::to_string(f.rate) +
                                 " Hz is outside 8 to 192 kHz");
    const bool integer = f.tag == k_pcm && f.bits % 8 == 0 && f.bits >= 8 && f.bits <= 32;
    if (!integer && !(f.tag == k_float && f.bits == 32))
        throw std::runtime_error("its samples of " + std::to_string(f.bits) + " bits are not read");
    // Guarantees tightly packed samples and a block of at least 1, which wav_as_16k_mono divides
    // by.
    if (f.block != f.channels * (f.bits / 8))
        throw std::runtime_error("its block size does not match its channels and bits");
    return f;
}

// One sample as a fraction of full scale.
double sample_at(std::string_view data, std::size_t at, const Format& f) {
    if (f.tag == k_float) {
        float v = 0;
        const std::uint32_t raw = le32(data, at);
        std::memcpy(&v, &raw, sizeof v);
        // NaN and infinity become silence; a NaN would pass through clamp and have no defined
        // conversion to an integer.
        return std::isfinite(v) ? std::clamp(static_cast<double>(v), -1.0, 1.0) : 0.0;
    }
    const unsigned bytes = f.bits / 8;
    // 8-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0 and 255 gives about 0.992.
    if (bytes == 1) return (static_cast<unsigned char>(data[at]) - 128) / 128.0;
    std::uint32_t raw = 0;
    for (unsigned i = 0; i < bytes; ++i)
        raw |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    // Sign-extend from the sample's top bit.
    const unsigned shift = 32 - f.bits;
    // For 24 bits the shift is 8: 0xFFFFFF becomes 0xFFFFFF00 and comes back as -1.
    const auto value = static_cast<std::int32_t>(raw << shift) >> shift;
    return value / std::ldexp(1.0, static_cast<int>(f.bits) - 1);
}

}  // namespace

namespace {

struct Audio {
    Format format;
    std::string_view data;
    std::size_t frames = 0;
};

Audio audio_of(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        throw std::runtime_error("it is not a WAV file");
    if (bytes.size() > k_max_wav_bytes)
        throw std::runtime_error("it is larger than " + std::to_string(k_max_wav_bytes >> 20) +
                                 " MiB");
    std::optional<Format> format;
    std::optional<std::string_view> data;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const auto id = bytes.substr(at, 4);
        // Writers that stream cannot know the size and leave it too large: the file's end
        // is the chunk's.
        const std::size_t size = std::min<std::size_t>(le32(bytes, at + 4), bytes.size() - at - 8);
        const auto body = bytes.substr(at + 8, size);
        if (id == "fmt ") format = format_of(body);
        if (id == "data") data = body;
        at += 8 + size + (size & 1);
    }
    if (!format) throw std::runtime_error("it has no format chunk");
    if (!data) throw std::runtime_error("it has no audio");
    const std::size_t frames = data->size() / format->block;
    if (frames == 0) throw std::runtime_error("it has no audio");
    return Audio{*format, *data, frames};
}

std::int16_t as_16_bits(double fraction) {
    return static_cast<std::int16_t>(std::clamp(std::round(fraction * 32768.0), -32768.0, 32767.0));
}

template <typename Result>
Result read_file(const std::string& path, Result (*read)(std::string_view)) {
    const std::string bytes = file_bytes(path, k_max_wav_bytes);
    try {
        return read(bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

}  // namespace

std::vector<std::int16_t> wav_as_16k_mono(std::string_view bytes) {
    const Audio audio = audio_of(bytes);
    const Format& format = audio.format;
    std::vector<std::int16_t> mono(audio.frames);
    const unsigned sample_bytes = format.bits / 8;
    for (std::size_t i = 0; i < audio.frames; ++i) {
        double sum = 0;
        for (unsigned c = 0; c < format.channels; ++c)
            sum += sample_at(audio.data, i * format.block + c * sample_bytes, format);
        mono[i] = as_16_bits(sum / format.channels);
    }
    return resample(mono, format.rate, 16000);
}

WavSound wav_sound(std::string_view bytes) {
    const Audio audio = audio_of(bytes);
    const Format& format = audio.format;
    WavSound sound{format.rate, format.channels, {}};
    const std::size_t samples = audio.frames * format.channels;
    sound.samples.resize(samples);
    const unsigned sample_bytes = format.bits / 8;
    for (std::size_t i = 0; i < samples; ++i)
        sound.samples[i] = as_16_bits(sample_at(audio.data, i * sample_bytes, format));
    return sound;
}

std::vector<std::int16_t> read_wav_as_16k_mono(const std::string& path) {
    return read_file(path, wav_as_16k_mono);
}

WavSound read_wav_sound(const std::string& path) {
    return read_file(path, wav_sound);
}

}  // namespace mavu::platform::listening
