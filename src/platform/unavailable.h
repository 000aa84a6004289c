#pragma once
// Stand-ins for services that this machine or this build does not have. Each says clearly
// what is missing: its calls throw std::runtime_error with the reason, except where the
// service's nature gives a true empty answer (no audio sessions, no windows found).

#include <string>

#include "platform/platform.h"

namespace mavu::platform {

/// Builds "<service> is not available: <reason>".
std::string unavailable_text(const std::string& service, const std::string& reason);

class UnavailableInput final : public Input {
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
class NoWindows final : public WindowSearch {
  public:
    int hide(const std::string&) override { return 0; }
    int show(const std::string&) override { return 0; }
};

/// Keeps voice, rate and volume (the assistant sets them at start-up and reads the rate back);
/// speaking throws.
class UnavailableSpeech final : public SpeechEngine {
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
class NoAudioSessions final : public AudioSessions {
  public:
    std::vector<AudioSession> list() override { return {}; }
    void set_volume(const AudioSession&, double) override;
};

class UnavailableEndpoint final : public MasterEndpoint {
  public:
    explicit UnavailableEndpoint(std::string reason)
        : m_text(unavailable_text("the master volume", reason)) {}
    double level_db() override;
    void set_level_db(double) override;

  private:
    std::string m_text;
};

class UnavailableSound final : public SoundPlayer {
  public:
    explicit UnavailableSound(std::string reason)
        : m_text(unavailable_text("sound playback", reason)) {}
    void play(const std::string&) override;

  private:
    std::string m_text;
};

/// The microphone: listen throws OsError, which the listening loop reports.
class UnavailableRecogniser final : public Recogniser {
  public:
    explicit UnavailableRecogniser(std::string reason)
        : m_text(unavailable_text("speech recognition", reason)) {}
    Phrase listen() override;
    std::string recognise(const Phrase&, const std::string&) override;

  private:
    std::string m_text;
};

/// Shows nothing; each notification throws.
class UnavailableNotifier final : public Notifier {
  public:
    explicit UnavailableNotifier(std::string reason)
        : m_text(unavailable_text("desktop notifications", reason)) {}
    void show(const std::string&, const std::string&, const std::string&, int) override;

  private:
    std::string m_text;
};

class UnavailableBrowser final : public Browser {
  public:
    explicit UnavailableBrowser(std::string reason)
        : m_text(unavailable_text("the web browser", reason)) {}
    void open(const std::string&) override;

  private:
    std::string m_text;
};

class UnavailableProcesses final : public Processes {
  public:
    explicit UnavailableProcesses(std::string reason)
        : m_text(unavailable_text("starting programs", reason)) {}
    int run(Via, const std::string&, Wait) override;

  private:
    std::string m_text;
};

/// Reading the battery throws: whether there is one is not known.
class UnavailableBattery final : public Battery {
  public:
    explicit UnavailableBattery(std::string reason)
        : m_text(unavailable_text("the battery status", reason)) {}
    std::optional<BatteryState> read() override;

  private:
    std::string m_text;
};

class UnavailableBrightness final : public Brightness {
  public:
    explicit UnavailableBrightness(std::string reason)
        : m_text(unavailable_text("the screen brightness", reason)) {}
    int current() override;
    void fade_to(int) override;

  private:
    std::string m_text;
};

/// The discovery scan's file system and its shortcut files: every call throws, so the scan
/// ends with the reason in the log.
class UnavailableFiles final : public FileSystem, public ShortcutWriter {
  public:
    explicit UnavailableFiles(std::string reason) : m_reason(std::move(reason)) {}
    std::optional<std::string> environment(const std::string&) override;
    std::string working_directory() override;
    const DiscoveryProfile& discovery_profile() override;
    void walk(const std::string&, const std::function<void(const WalkEntry&)>&) override;
    void write(const std::string&, const std::string&) override;

  private:
    [[noreturn]] void fail(const char* service) const;
    std::string m_reason;
};

/// The online services, each throwing the same text.
class UnavailableOnline final : public Geolocation,
                                public Encyclopedia,
                                public Translator,
                                public SpeedTest,
                                public HttpProbe {
  public:
    explicit UnavailableOnline(std::string reason) : m_reason(std::move(reason)) {}
    GeoRecord lookup() override;
    Article lookup(const std::string& query) override;
    std::string translate(const std::string& code, const std::string& phrase) override;
    double download() override;
    double upload() override;
    int get(const std::string& address, double timeout_seconds) override;

  private:
    [[noreturn]] void fail(const char* service) const;
    std::string m_reason;
};

}  // namespace mavu::platform
