#pragma once
// Stand-ins for services that this machine or this build does not have. Each says clearly
// what is missing: its calls throw std::runtime_error with the reason, except where the
// service's nature gives a true empty answer (no audio sessions, no windows found).

#include <string>

#include "platform/platform.h"

namespace mavu::linux_backend {

/// Builds "<service> is not available: <reason>".
std::string unavailable_text(const std::string& service, const std::string& reason);

class UnavailableInput final : public platform::Input {
  public:
    explicit UnavailableInput(std::string reason)
        : m_text(unavailable_text("keyboard and mouse input", reason)) {}
    void press(const std::string&) override { fail(); }
    void hotkey(const std::vector<std::string>&) override { fail(); }
    void type(const std::string&) override { fail(); }
    void scroll(int) override { fail(); }
    void move(int, int, double) override { fail(); }

  private:
    [[noreturn]] void fail() const;
    std::string m_text;
};

/// Finds no windows: without a display there are none.
class NoWindows final : public platform::WindowSearch {
  public:
    int hide(const std::string&) override { return 0; }
    int show(const std::string&) override { return 0; }
};

/// Keeps voice, rate and volume (the assistant sets them at start-up and reads the rate back);
/// speaking throws.
class UnavailableSpeech final : public platform::SpeechEngine {
  public:
    explicit UnavailableSpeech(std::string reason) : m_text(unavailable_text("speech", reason)) {}
    void set_voice(const std::string&) override {}
    void set_rate(int words_per_minute) override { m_rate = words_per_minute; }
    int rate() const override { return m_rate; }
    void set_volume(int) override {}
    void speak(const std::string&) override;

  private:
    std::string m_text;
    int m_rate = 200;
};

/// Lists no sessions; setting one throws.
class NoAudioSessions final : public platform::AudioSessions {
  public:
    std::vector<platform::AudioSession> list() override { return {}; }
    void set_volume(const platform::AudioSession&, double) override;
};

class UnavailableEndpoint final : public platform::MasterEndpoint {
  public:
    explicit UnavailableEndpoint(std::string reason)
        : m_text(unavailable_text("the master volume", reason)) {}
    double level_db() override;
    void set_level_db(double) override;

  private:
    std::string m_text;
};

class UnavailableSound final : public platform::SoundPlayer {
  public:
    explicit UnavailableSound(std::string reason)
        : m_text(unavailable_text("sound playback", reason)) {}
    void play(const std::string&) override;

  private:
    std::string m_text;
};

/// The microphone: listen throws platform::OsError, which the listening loop reports.
class UnavailableRecogniser final : public platform::Recogniser {
  public:
    explicit UnavailableRecogniser(std::string reason)
        : m_text(unavailable_text("speech recognition", reason)) {}
    platform::Phrase listen() override;
    std::string recognise(const platform::Phrase&, const std::string&) override;

  private:
    std::string m_text;
};

/// The online services, each throwing the same text.
class UnavailableOnline final : public platform::Geolocation,
                                public platform::Encyclopedia,
                                public platform::Translator,
                                public platform::SpeedTest,
                                public platform::HttpProbe {
  public:
    explicit UnavailableOnline(std::string reason) : m_reason(std::move(reason)) {}
    platform::GeoRecord lookup() override;
    platform::Article lookup(const std::string& query) override;
    std::string translate(const std::string& code, const std::string& phrase) override;
    double download() override;
    double upload() override;
    int get(const std::string& address, double timeout_seconds) override;

  private:
    [[noreturn]] void fail(const char* service) const;
    std::string m_reason;
};

}  // namespace mavu::linux_backend
