#include "platform/linux/pulse_playback.h"

#include <pulse/error.h>
#include <pulse/timeval.h>

#include <chrono>
#include <span>
#include <stdexcept>

namespace mavu::linux_backend {
namespace {

std::runtime_error playback_error(const char* what, int error) {
    return std::runtime_error(std::string("PulseAudio playback: ") + what + ": " +
                              pa_strerror(error));
}

}  // namespace

PulsePlayback::PulsePlayback(const std::string& stream_name, unsigned sample_rate,
                             unsigned channels, double buffer_seconds)
    : m_channels(channels),
      m_rate(sample_rate),
      m_tap(platform::listening::played_audio(), sample_rate, channels) {
    const pa_sample_spec format{PA_SAMPLE_S16NE, sample_rate, static_cast<std::uint8_t>(channels)};
    // A short target buffer lets the first samples be heard soon; the server's default of
    // two seconds would hold a short reply back until drain.
    const auto target = static_cast<std::uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(buffer_seconds * PA_USEC_PER_SEC), &format));
    const std::uint32_t server_default = static_cast<std::uint32_t>(-1);
    const pa_buffer_attr attr{server_default, target, server_default, server_default,
                              server_default};
    int error = 0;
    m_stream = pa_simple_new(nullptr, "Mavu", PA_STREAM_PLAYBACK, nullptr, stream_name.c_str(),
                             &format, nullptr, &attr, &error);
    if (!m_stream) throw playback_error("cannot open a stream", error);
}

PulsePlayback::~PulsePlayback() {
    pa_simple_free(m_stream);
}

void PulsePlayback::write(const std::int16_t* samples, std::size_t frames) {
    if (frames == 0) return;
    int error = 0;
    const std::size_t bytes = frames * m_channels * sizeof(std::int16_t);
    if (pa_simple_write(m_stream, samples, bytes, &error) < 0) throw playback_error("write", error);
    // The latency runs to the last frame written: the first of these is heard that much less
    // their length from now. Without a latency the samples simply follow those before.
    const pa_usec_t latency = pa_simple_get_latency(m_stream, &error);
    const auto now = std::chrono::steady_clock::now();
    const auto length = std::chrono::microseconds(frames * PA_USEC_PER_SEC / m_rate);
    const auto heard_at =
        latency == static_cast<pa_usec_t>(-1)
            ? now
            : now + std::chrono::microseconds(static_cast<std::int64_t>(latency)) - length;
    m_tap.played(std::span(samples, frames * m_channels), heard_at);
}

void PulsePlayback::drain() {
    int error = 0;
    if (pa_simple_drain(m_stream, &error) < 0) throw playback_error("drain", error);
}

}  // namespace mavu::linux_backend
