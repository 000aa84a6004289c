#pragma once
// The default microphone through WASAPI in shared mode: one capture stream per listen, 16 kHz
// mono 16-bit (the audio engine converts from the device's own format), closed again when the
// phrase is complete, so nothing is captured between listens.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/listening/voice_activity.h"
#include "platform/microphone.h"

namespace mavu::platform::win {

/// The text of an OsError for an HRESULT met at one stage of capture ("open", "read"). The
/// bracketed numbers are those the listening loop tells apart: -9999 for a microphone the
/// privacy settings block, -9992 for memory, -9996 for no microphone, -9985 for a microphone
/// that went away.
std::string microphone_error_text(long hresult, const std::string& stage);

class WasapiMicrophone final : public Microphone {
  public:
    static constexpr unsigned k_sample_rate = 16000;

    explicit WasapiMicrophone(listening::VoiceActivitySettings settings = {});

    void check() override;
    /// The phrase is cut by the detector (listening::capture_phrase) from what the stream
    /// hands over, read as it comes (the stream signals each new packet).
    std::vector<std::int16_t> capture() override;
    unsigned sample_rate() const override { return k_sample_rate; }

  private:
    listening::VoiceActivitySettings m_settings;
};

}  // namespace mavu::platform::win
