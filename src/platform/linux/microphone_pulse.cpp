#include "platform/linux/microphone_pulse.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <memory>

#include "platform/errors.h"
#include "platform/listening/phrase_capture.h"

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

PulseMicrophone::PulseMicrophone(std::string source,
                                 platform::listening::VoiceActivitySettings settings)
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

// 20 ms: one detector frame.
constexpr std::size_t k_chunk = PulseMicrophone::k_sample_rate / 50;

// The open stream, read one chunk at a time.
class RecordStream final : public platform::listening::FrameSource {
  public:
    explicit RecordStream(const std::string& source)
        : m_stream(open_record_stream(source, k_chunk * sizeof(std::int16_t))) {}
    std::span<const std::int16_t> read() override {
        int error = 0;
        if (pa_simple_read(m_stream.get(), m_chunk.data(), sizeof(m_chunk), &error) < 0)
            throw platform::OsError(microphone_error_text(error, "read"));
        return m_chunk;
    }

  private:
    std::unique_ptr<pa_simple, SimpleDeleter> m_stream;
    std::array<std::int16_t, k_chunk> m_chunk{};
};

}  // namespace

void PulseMicrophone::check() {
    open_record_stream(m_source, k_chunk * sizeof(std::int16_t));
}

std::vector<std::int16_t> PulseMicrophone::capture() {
    RecordStream stream(m_source);
    return platform::listening::capture_phrase(stream, m_settings);
}

}  // namespace mavu::linux_backend
