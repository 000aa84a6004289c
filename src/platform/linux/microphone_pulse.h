#pragma once
// The default microphone through PulseAudio: one record stream per listen, 16 kHz mono 16-bit,
// closed again when the phrase is complete, so nothing is captured between listens (while the
// assistant speaks its reply, for one).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/voice_activity.h"

namespace mavu::linux_backend {

/// The text of an OsError for a PulseAudio error code met at one stage of capture ("open",
/// "read"). The bracketed numbers are those the listening loop tells apart: -9999 for a source
/// the user's settings block, -9992 for memory, -9996 for no microphone, -9985 for a
/// microphone that went away.
std::string microphone_error_text(int pa_error, const std::string& stage);

class PulseMicrophone {
  public:
    static constexpr unsigned k_sample_rate = 16000;

    /// source: a PulseAudio source name; empty means the server's default source.
    explicit PulseMicrophone(std::string source = {}, VoiceActivitySettings settings = {});

    /// Opens the microphone and closes it again. Throws platform::OsError as capture does.
    void check();

    /// Waits as long as it takes for speech, records until the speaker stops (at most the
    /// detector's limit) and returns the phrase. Throws platform::OsError when the microphone
    /// cannot be opened or read.
    std::vector<std::int16_t> capture();

  private:
    std::string m_source;
    VoiceActivitySettings m_settings;
};

}  // namespace mavu::linux_backend
