#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mavu::platform {

/// One captured phrase: recorded audio, or text for phrase sources that already have words
/// (typed input, the simulation).
struct Phrase {
    std::vector<std::int16_t> samples;
    unsigned sample_rate = 0;
    std::string text;
};

/// Microphone capture and speech-to-text.
class Recogniser {
  public:
    virtual ~Recogniser() = default;
    /// Captures one phrase from the default microphone (at most 8 s). Throws MicrophoneBlocked
    /// when the privacy settings block the microphone, DeviceOutOfMemory when the device runs
    /// out of memory, OsError when it cannot be opened or read otherwise, ListenerClosed when
    /// no phrase will ever come again.
    virtual Phrase listen() = 0;
    /// The best transcript of the phrase. Throws SpeechNotRecognised, RequestFailed,
    /// ConnectionReset, ConnectionTimedOut, OsError or another std::exception.
    virtual std::string recognise(const Phrase& phrase, const std::string& language) = 0;
};

}  // namespace mavu::platform
