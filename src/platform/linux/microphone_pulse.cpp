#include "platform/linux/microphone_pulse.h"

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/errors.h"
#include "platform/listening/phrase_capture.h"

namespace mavu::linux_backend {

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
        case PA_ERR_TIMEOUT:
            return "[Errno -9985] Device unavailable: no sound server: " + reason;
        default:
            return "[Errno -9999] Unanticipated host error: " + reason;
    }
}

PulseMicrophone::PulseMicrophone(std::string source,
                                 platform::listening::VoiceActivitySettings settings,
                                 platform::listening::OwnSound own_sound)
    : m_source(std::move(source)), m_settings(settings), m_own_sound(own_sound) {
    m_settings.sample_rate = k_sample_rate;
    if (own_sound != platform::listening::OwnSound::Heard)
        m_canceller = platform::listening::make_echo_canceller();
}

namespace {

// 100 ms fragments: an idle listen wakes the process ten times a second. The detector still
// decides on 20 ms frames, and the room's noise floor is known before the listen opens, so a
// phrase begun as the prompt shows is kept from its first frame.
constexpr std::uint32_t k_fragment_bytes =
    PulseMicrophone::k_sample_rate / 10 * sizeof(std::int16_t);
// The longest the server may take to answer (connecting, opening the stream): one that
// accepts the connection and then says nothing is as good as none.
constexpr pa_usec_t k_answer_wait = 5 * PA_USEC_PER_SEC;
// The longest an open stream may hand over nothing while the listen waits.
constexpr pa_usec_t k_audio_wait = 5 * PA_USEC_PER_SEC;
// What is read has waited up to a fragment in the server.
constexpr int k_capture_delay_ms = 100;
// The room heard when the microphone is checked, for the detector's noise floor.
constexpr double k_check_seconds = 0.3;

struct LoopDeleter {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct StreamDeleter {
    void operator()(pa_stream* stream) const {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
};

// One record stream, 16 kHz mono 16-bit, on a connection and a main loop of its own that the
// listening thread runs when it reads: no second thread and no locks.
class RecordStream final : public platform::listening::FrameSource {
  public:
    /// interrupted: when it is set, the next read throws CaptureInterrupted and clears it.
    RecordStream(const std::string& source, std::atomic<bool>& interrupted)
        : m_interrupted(interrupted), m_loop(pa_mainloop_new()) {
        if (!m_loop) throw platform::OsError(microphone_error_text(PA_ERR_INTERNAL, "open"));
        m_context.reset(pa_context_new(pa_mainloop_get_api(m_loop.get()), "Mavu"));
        if (!m_context) throw platform::OsError(microphone_error_text(PA_ERR_INTERNAL, "open"));
        if (pa_context_connect(m_context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            fail("open");
        const pa_usec_t deadline = pa_rtclock_now() + k_answer_wait;
        while (pa_context_get_state(m_context.get()) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context.get()))) fail("open");
            wait_once(deadline, "open", PA_ERR_TIMEOUT);
        }
        open_stream(source, deadline);
        m_samples.reserve(k_fragment_bytes / sizeof(std::int16_t));
    }

    std::span<const std::int16_t> read() override {
        const pa_usec_t deadline = pa_rtclock_now() + k_audio_wait;
        for (;;) {
            if (m_interrupted.exchange(false)) throw platform::CaptureInterrupted();
            // A lost connection fails its streams too.
            if (pa_stream_get_state(m_stream.get()) != PA_STREAM_READY) fail("read");
            take_readable();
            if (!m_samples.empty()) return m_samples;
            wait_once(deadline, "read", PA_ERR_NODATA);
        }
    }

  private:
    void open_stream(const std::string& source, pa_usec_t deadline) {
        const pa_sample_spec format{PA_SAMPLE_S16NE, PulseMicrophone::k_sample_rate, 1};
        m_stream.reset(pa_stream_new(m_context.get(), "Listening", &format, nullptr));
        if (!m_stream) fail("open");
        const auto unset = static_cast<std::uint32_t>(-1);
        const pa_buffer_attr attr{unset, unset, unset, unset, k_fragment_bytes};
        // The adjustment sets the source's latency to the fragment's; without it a null sink's
        // monitor handed audio over in bursts of a second.
        if (pa_stream_connect_record(m_stream.get(), source.empty() ? nullptr : source.c_str(),
                                     &attr, PA_STREAM_ADJUST_LATENCY) < 0)
            fail("open");
        while (pa_stream_get_state(m_stream.get()) != PA_STREAM_READY) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream.get()))) fail("open");
            wait_once(deadline, "open", PA_ERR_TIMEOUT);
        }
        // PipeWire records a stream for a source it does not have from the default source;
        // PulseAudio refuses it. A source asked for by name is that one or none (names such as
        // @DEFAULT_SOURCE@ stand for another and are taken as they come).
        if (!source.empty() && source.front() != '@') {
            const char* device = pa_stream_get_device_name(m_stream.get());
            if (!device || source != device)
                throw platform::OsError(microphone_error_text(PA_ERR_NOENTITY, "open"));
        }
    }

    // Everything the stream holds now, into m_samples; a hole (audio the server lost) is left
    // out.
    void take_readable() {
        m_samples.clear();
        for (;;) {
            const std::size_t readable = pa_stream_readable_size(m_stream.get());
            if (readable == static_cast<std::size_t>(-1)) fail("read");
            if (readable == 0) return;
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(m_stream.get(), &data, &bytes) < 0) fail("read");
            if (bytes == 0) return;
            if (data) {
                const auto* samples = static_cast<const std::int16_t*>(data);
                m_samples.insert(m_samples.end(), samples, samples + bytes / sizeof(std::int16_t));
            }
            pa_stream_drop(m_stream.get());
        }
    }

    // One pass of the main loop: waits until the server sends something, at most until the
    // deadline; once it has passed, fails with timeout_error.
    void wait_once(pa_usec_t deadline, const char* stage, int timeout_error) {
        const pa_usec_t now = pa_rtclock_now();
        if (now >= deadline) throw platform::OsError(microphone_error_text(timeout_error, stage));
        const int timeout = static_cast<int>(std::min<pa_usec_t>(deadline - now, INT_MAX));
        if (pa_mainloop_prepare(m_loop.get(), timeout) < 0 || pa_mainloop_poll(m_loop.get()) < 0 ||
            pa_mainloop_dispatch(m_loop.get()) < 0)
            fail(stage);
    }

    [[noreturn]] void fail(const char* stage) {
        const int error = m_context ? pa_context_errno(m_context.get()) : PA_OK;
        throw platform::OsError(
            microphone_error_text(error == PA_OK ? PA_ERR_INTERNAL : error, stage));
    }

    std::atomic<bool>& m_interrupted;
    // Declared in the order they are made; they go in the reverse one.
    std::unique_ptr<pa_mainloop, LoopDeleter> m_loop;
    std::unique_ptr<pa_context, ContextDeleter> m_context;
    std::unique_ptr<pa_stream, StreamDeleter> m_stream;
    std::vector<std::int16_t> m_samples;
};

}  // namespace

void PulseMicrophone::check() {
    RecordStream stream(m_source, m_interrupted);
    m_floor_dbfs = platform::listening::measure_noise_floor(stream, m_settings, k_check_seconds);
}

std::vector<std::int16_t> PulseMicrophone::capture() {
    RecordStream stream(m_source, m_interrupted);
    platform::listening::EchoCancellingSource heard(stream, platform::listening::played_audio(),
                                                    m_canceller.get(), m_own_sound,
                                                    k_capture_delay_ms);
    return platform::listening::capture_phrase(heard, m_settings, m_floor_dbfs);
}

}  // namespace mavu::linux_backend
