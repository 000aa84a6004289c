#pragma once
// Speech through espeak-ng, played on PulseAudio.

#include <functional>
#include <string>

#include "platform/speech_engine.h"

namespace mavu::linux_backend {

/// The espeak-ng voice for a voice token of the program's vocabulary; nullptr for a token the
/// table does not know.
const char* espeak_voice_for(const std::string& token);

/// espeak-ng keeps one engine per process; every instance shares it and applies its own voice,
/// rate and volume before each text, so instances do not disturb each other. Every member is
/// safe from every thread; speak calls run one at a time.
class EspeakSpeechEngine final : public platform::SpeechEngine {
  public:
    /// Loads espeak-ng with its data (once per process) and the English voice; rate 175 words
    /// a minute, full volume. Throws std::runtime_error when espeak-ng or the voice cannot be
    /// loaded.
    EspeakSpeechEngine();

    /// Throws std::invalid_argument for a token the voice table does not know and
    /// std::runtime_error when espeak-ng cannot load the voice; the voice stays as it was.
    void set_voice(const std::string& token) override;
    /// espeak-ng speaks 80 to 450 words a minute; rates outside are spoken at the nearer end.
    void set_rate(int words_per_minute) override;
    int rate() const override;
    /// 0 is silent; 100 and above is espeak-ng's full volume (its 100).
    void set_volume(int volume) override;
    /// Synthesises the text (UTF-8, read as plain text) and streams it to the default sink as
    /// it is made; returns when the server has played the last sample. An empty text plays
    /// nothing. Throws std::runtime_error when the server or the engine fails.
    void speak(const std::string& text) override;

    /// Called by speak, once per text, right after the text's first samples have been handed
    /// over to the server (for latency measurements). It runs on the speaking thread with the
    /// engine locked, so it must not call the engine. Unset by default.
    void set_audio_started_hook(std::function<void()> hook);
    /// Seconds of audio the last text spoken by this instance made; 0 before the first.
    double last_audio_seconds() const;

  private:
    std::string m_voice;
    int m_rate = 175;
    int m_volume = 100;
    std::function<void()> m_audio_started;
    double m_last_audio_seconds = 0;
};

}  // namespace mavu::linux_backend
