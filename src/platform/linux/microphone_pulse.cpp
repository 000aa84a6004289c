#include "platform/linux/microphone_pulse.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <memory>
#include <new>

#include "platform/errors.h"

namespace mavu::linux_backend {
namespace {

struct SimpleDeleter {
    void operator()(pa_simple* s) const { pa_simple_free(s); }
};

}  // namespace

std::string microphone_error_text(int pa_error, const std::string& stage) {
    const std::string reason = std::string(pa_strerror(pa_error)) + " (PulseAudio, " + stage + ")";
    switch (pa_error) {
        case PA_ERR_ACCESS:
        case PA_ERR_AUTHKEY:
            return "[Errno -9999] Unanticipated host error: the microphone is blocked: " + reason;
        case PA_ERR_NOENTITY:
            return "[Errno -9996] Invalid input device: no microphone: " + reason;
        case PA_ERR_KILLED:
        case PA_ERR_CONNECTIONTERMINATED:
        case PA_ERR_NODATA:
            return "[Errno -9985] Device unavailable: the microphone went away: " + reason;
        case PA_ERR_CONNECTIONREFUSED:
            return "[Errno -9985] Device unavailable: no sound server: " + reason;
        default:
            return "[Errno -9999] Unanticipated host error: " + reason;
    }
}

PulseMicrophone::PulseMicrophone(std::string source, VoiceActivitySettings settings)
    : m_source(std::move(source)), m_settings(settings) {
    m_settings.sample_rate = k_sample_rate;
}

namespace {

std::unique_ptr<pa_simple, SimpleDeleter> open_record_stream(const std::string& source,
                                                             std::size_t chunk_bytes) {
    const pa_sample_spec format{PA_SAMPLE_S16NE, PulseMicrophone::k_sample_rate, 1};
    // Fragments of one chunk: the server hands audio over as it comes, and an idle listen wakes
    // the process 50 times a second, no more.
    const std::uint32_t unset = static_cast<std::uint32_t>(-1);
    const pa_buffer_attr attr{unset, unset, unset, unset, static_cast<std::uint32_t>(chunk_bytes)};
    int error = 0;
    std::unique_ptr<pa_simple, SimpleDeleter> stream(
        pa_simple_new(nullptr, "Mavu", PA_STREAM_RECORD, source.empty() ? nullptr : source.c_str(),
                      "Listening", &format, nullptr, &attr, &error));
    if (!stream) throw platform::OsError(microphone_error_text(error, "open"));
    return stream;
}

}  // namespace

void PulseMicrophone::check() {
    open_record_stream(m_source, k_sample_rate / 50 * sizeof(std::int16_t));
}

std::vector<std::int16_t> PulseMicrophone::capture() {
    constexpr std::size_t k_chunk = k_sample_rate / 50;  // 20 ms: one detector frame
    const auto stream = open_record_stream(m_source, k_chunk * sizeof(std::int16_t));
    int error = 0;
    try {
        VoiceActivityDetector detector(m_settings);
        std::array<std::int16_t, k_chunk> chunk{};
        while (detector.state() != VoiceActivityDetector::State::Done) {
            if (pa_simple_read(stream.get(), chunk.data(), sizeof(chunk), &error) < 0)
                throw platform::OsError(microphone_error_text(error, "read"));
            detector.feed(chunk);
        }
        return detector.phrase();
    } catch (const std::bad_alloc&) {
        // The loop tells the out-of-memory case by this number.
        throw platform::OsError("[Errno -9992] Insufficient memory while recording");
    }
}

}  // namespace mavu::linux_backend
