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

/// Text-to-speech engine. One instance is shared by every thread, and each call is safe from
/// any of them; but voice, rate and volume belong to the engine, not to a caller, so whoever
/// sets them for a text keeps the other speakers off until it has spoken (Speech does).
class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;
    /// Voice token of the program's vocabulary (the backend maps it to one of its voices).
    /// Throws std::invalid_argument for a token with no voice here and std::runtime_error when
    /// the voice cannot be loaded; the voice stays as it was either way.
    virtual void set_voice(const std::string& token) = 0;
    /// Words per minute; an engine speaks a rate past its own range at the nearer end, and
    /// rate() gives back the rate as set. Throws std::runtime_error when the engine refuses it.
    virtual void set_rate(int words_per_minute) = 0;
    virtual int rate() const = 0;
    /// 0 is silent; 100 and above is the engine's full volume. Throws std::runtime_error when
    /// the engine refuses it.
    virtual void set_volume(int volume) = 0;
    /// Speaks the text (UTF-8, read as plain text, never as markup) with the voice, rate and
    /// volume set, and returns when it has been heard to its end; it blocks the calling thread
    /// meanwhile. Throws std::runtime_error when the text cannot be spoken (no engine, no sound
    /// output, the engine or the sound server failing).
    virtual void speak(const std::string& text) = 0;
};

}  // namespace mavu::platform
