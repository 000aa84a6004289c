#pragma once
// The default microphone through PulseAudio: one record stream per listen, 16 kHz mono 16-bit,
// closed again when the phrase is complete, so nothing is captured between listens (while the
// assistant speaks its reply, for one).

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/listening/echo_canceller.h"
#include "platform/listening/voice_activity.h"
#include "platform/microphone.h"

namespace mavu::linux_backend {

/// The text of an OsError for a PulseAudio error code met at one stage of capture ("open",
/// "read"). The bracketed numbers are those the listening loop tells apart: -9999 for a source
/// the user's settings block, -9992 for memory, -9996 for no microphone, -9985 for a
/// microphone that went away.
std::string microphone_error_text(int pa_error, const std::string& stage);

class PulseMicrophone final : public platform::Microphone {
  public:
    static constexpr unsigned k_sample_rate = 16000;

    /// source: a PulseAudio source name; empty means the server's default source. own_sound:
    /// what becomes of the assistant's own sound in what is heard (the process's
    /// platform::listening::played_audio).
    explicit PulseMicrophone(std::string source = {},
                             platform::listening::VoiceActivitySettings settings = {},
                             platform::listening::OwnSound own_sound =
                                 platform::listening::own_sound_from_environment());

    /// Also hears the room for a moment: its noise floor is where the first listen's detector
    /// starts.
    void check() override;
    /// The phrase is cut by the detector (platform::listening::capture_phrase), which keeps the
    /// room's noise floor from listen to listen; the stream's audio is taken on the calling
    /// thread as it comes, in 20 ms fragments. No wait is unbounded: a server that stops
    /// answering, or a stream that stops sending, ends the listen with an error.
    std::vector<std::int16_t> capture() override;
    /// Seen by the capture at its next fragment (a tenth of a second).
    void interrupt() override { m_interrupted = true; }
    unsigned sample_rate() const override { return k_sample_rate; }

  private:
    std::string m_source;
    platform::listening::VoiceActivitySettings m_settings;
    std::optional<double> m_floor_dbfs;
    platform::listening::OwnSound m_own_sound;
    // Kept from listen to listen, with what it learnt of the room.
    std::unique_ptr<platform::listening::EchoCanceller> m_canceller;
    std::atomic<bool> m_interrupted{false};
};

}  // namespace mavu::linux_backend
