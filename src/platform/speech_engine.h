#pragma once

#include <string>

namespace mavu::platform {

// Voice tokens of the program's vocabulary: each backend maps them to voices of its own engine.

/// The English voice: United States, female.
inline constexpr const char* k_english_voice =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\TTS_MS_EN-US_ZIRA_11.0";
/// The Russian voice of the translation replies.
inline constexpr const char* k_russian_voice =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\TTS_MS_RU-RU_IRINA_11.0";

/// Text-to-speech engine. One instance is shared by every thread; callers serialise access.
class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;
    /// Voice token of the program's vocabulary (the backend maps it to one of its voices).
    virtual void set_voice(const std::string& token) = 0;
    /// Words per minute.
    virtual void set_rate(int words_per_minute) = 0;
    virtual int rate() const = 0;
    /// 100 and above is the engine's full volume.
    virtual void set_volume(int volume) = 0;
    /// Speaks the text and returns when it has been heard to its end.
    virtual void speak(const std::string& text) = 0;
};

}  // namespace mavu::platform
