#include "platform/sim/sim_platform.h"

#include "platform/sim/rule_report_sim.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <ostream>
#include <utility>

#include "base/number_text.h"
#include "base/volume_curve.h"
#include "platform/errors.h"

namespace mavu::sim {

double speaking_seconds(const std::string& text, int words_per_minute) {
    int words = 0;
    bool in_word = false;
    for (unsigned char ch : text) {
        const bool space = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    if (words_per_minute <= 0) words_per_minute = 1;
    // Whole milliseconds keep the trace's times exact.
    return std::round(words * 60000.0 / words_per_minute) / 1000.0;
}

namespace {

using platform::Level;

class SimRandom final : public platform::Random {
  public:
    explicit SimRandom(unsigned long long seed) : m_engine(seed) {}
    int below(int n) override {
        if (n <= 1) return 0;
        // Rejection sampling: the same picks on every standard library.
        const auto range = static_cast<std::uint64_t>(n);
        const std::uint64_t limit = (std::mt19937_64::max() / range) * range;
        std::uint64_t v;
        do v = m_engine();
        while (v >= limit);
        return static_cast<int>(v % range);
    }

  private:
    std::mt19937_64 m_engine;
};

class SimLogger final : public platform::Logger {
  public:
    SimLogger(Trace& t, SimPlatform& p) : m_trace(t), m_platform(p) {}
    void write(Level level, const std::string& message) override {
        m_trace.line("log", {platform::level_name(level), message});
        if (auto* file = m_platform.log_file()) file->write(level, message);
    }

  private:
    Trace& m_trace;
    SimPlatform& m_platform;
};

class SimDisplay final : public platform::StatusDisplay {
  public:
    explicit SimDisplay(Trace& t) : m_trace(t) {}
    void show(const std::string& text) override { m_trace.line("show", {text}); }
    void said(const std::string& text) override { m_trace.line("said", {text}); }
    void microphone(double opacity) override { m_trace.line("mic", {shortest_text(opacity)}); }

  private:
    Trace& m_trace;
};

class SimSpeech final : public platform::SpeechEngine {
  public:
    SimSpeech(Trace& t, SimClock& c) : m_trace(t), m_clock(c) {}
    void set_voice(const std::string& token) override { m_trace.line("voice", {token}); }
    void set_rate(int wpm) override { m_rate = wpm; }
    int rate() const override { return m_rate; }
    void set_volume(int volume) override { m_volume = volume; }
    void speak(const std::string& text) override {
        m_trace.line("say", {std::to_string(m_rate), text});
        m_clock.sleep(speaking_seconds(text, m_rate));
    }

  private:
    Trace& m_trace;
    SimClock& m_clock;
    int m_rate = 200;
    int m_volume = 100;
};

class SimSessions final : public platform::AudioSessions {
  public:
    SimSessions(Trace& t, const std::vector<std::string>& names) : m_trace(t) {
        std::uint32_t id = 1;
        for (const auto& n : names) m_sessions.push_back({id++, n, n == "self"});
    }
    std::vector<platform::AudioSession> list() override { return m_sessions; }
    void set_volume(const platform::AudioSession& s, double volume) override {
        m_trace.line("session", {s.name, Trace::fixed(volume, 2)});
    }

  private:
    Trace& m_trace;
    std::vector<platform::AudioSession> m_sessions;
};

class SimEndpoint final : public platform::MasterEndpoint {
  public:
    explicit SimEndpoint(Trace& t) : m_trace(t) {}
    double level_db() override { return m_db; }
    void set_level_db(double db) override {
        m_db = db;
        m_trace.line("endpoint",
                     {Trace::fixed(db, 4),
                      std::to_string(volume_curve::round_half_even(volume_curve::unscale(db)))});
    }
    void preset(double db) { m_db = db; }

  private:
    Trace& m_trace;
    double m_db = -8.4258;
};

class SimInput final : public platform::Input {
  public:
    explicit SimInput(Trace& t) : m_trace(t) {}
    void press(const std::string& key) override { m_trace.line("press", {key}); }
    void hotkey(const std::vector<std::string>& keys) override { m_trace.line("hotkey", keys); }
    void type(const std::string& text) override { m_trace.line("type", {text}); }
    void scroll(int notches) override { m_trace.line("scroll", {std::to_string(notches)}); }
    void move(int dx, int dy, double seconds) override {
        m_trace.line("move", {std::to_string(dx), std::to_string(dy), shortest_text(seconds)});
    }

  private:
    Trace& m_trace;
};

class SimNotifier final : public platform::Notifier {
  public:
    SimNotifier(Trace& t, SimClock& c) : m_trace(t), m_clock(c) {}
    void show(const std::string& title, const std::string& message, const std::string&,
              int seconds) override {
        m_trace.line("notify", {title, message, std::to_string(seconds)});
        m_clock.sleep(seconds);
    }

  private:
    Trace& m_trace;
    SimClock& m_clock;
};

class SimBrowser final : public platform::Browser {
  public:
    explicit SimBrowser(Trace& t) : m_trace(t) {}
    void open(const std::string& address) override { m_trace.line("open", {address}); }

  private:
    Trace& m_trace;
};

class SimProcesses final : public platform::Processes {
  public:
    explicit SimProcesses(Trace& t) : m_trace(t) {}
    int run(platform::Via via, const std::string& command, platform::Wait wait) override {
        m_trace.line("run", {via == platform::Via::Shell ? "shell" : "direct", command});
        int status = 0;
        if (!m_exits.empty()) {
            status = m_exits.front();
            m_exits.pop_front();
        }
        return wait == platform::Wait::ForExit ? status : 0;
    }
    std::deque<int> m_exits;

  private:
    Trace& m_trace;
};

class SimSound final : public platform::SoundPlayer {
  public:
    SimSound(Trace& t, SimClock& c) : m_trace(t), m_clock(c) {}
    void play(const std::string& file) override {
        m_trace.line("play", {file});
        m_clock.sleep(k_sound_seconds);
    }
    /// Every simulated alarm sound lasts this long.
    static constexpr double k_sound_seconds = 5.0;

  private:
    Trace& m_trace;
    SimClock& m_clock;
};

class SimBattery final : public platform::Battery {
  public:
    std::optional<platform::BatteryState> read() override { return m_state; }
    std::optional<platform::BatteryState> m_state;
};

class SimBrightness final : public platform::Brightness {
  public:
    explicit SimBrightness(Trace& t) : m_trace(t) {}
    int current() override { return m_percent; }
    void fade_to(int percent) override {
        m_percent = percent;
        m_trace.line("brightness", {std::to_string(percent)});
    }
    int m_percent = 50;

  private:
    Trace& m_trace;
};

class SimGeolocation final : public platform::Geolocation {
  public:
    explicit SimGeolocation(Trace& t) : m_trace(t) {}
    platform::GeoRecord lookup() override {
        m_trace.line("lookup", {"geo"});
        if (m_fail) {
            auto text = *m_fail;
            m_fail.reset();
            throw std::runtime_error(text);
        }
        return m_record;
    }
    platform::GeoRecord m_record;
    std::optional<std::string> m_fail;

  private:
    Trace& m_trace;
};

class SimEncyclopedia final : public platform::Encyclopedia {
  public:
    explicit SimEncyclopedia(Trace& t) : m_trace(t) {}
    platform::Article lookup(const std::string& query) override {
        m_trace.line("lookup", {"wiki", query});
        if (m_next.empty())
            throw std::runtime_error("Page id \"" + query +
                                     "\" does not match any pages. Try another id!");
        auto next = m_next.front();
        m_next.pop_front();
        if (next.fail) throw std::runtime_error(*next.fail);
        return next.article;
    }
    struct Next {
        platform::Article article;
        std::optional<std::string> fail;
    };
    std::deque<Next> m_next;

  private:
    Trace& m_trace;
};

class SimTranslator final : public platform::Translator {
  public:
    explicit SimTranslator(Trace& t) : m_trace(t) {}
    std::string translate(const std::string& code, const std::string& phrase) override {
        m_trace.line("lookup", {"translate", code, phrase});
        if (m_next.empty()) return phrase;
        auto [text, failed] = m_next.front();
        m_next.pop_front();
        if (failed) throw std::runtime_error(text);
        return text;
    }
    std::deque<std::pair<std::string, bool>> m_next;

  private:
    Trace& m_trace;
};

class SimSpeedTest final : public platform::SpeedTest {
  public:
    explicit SimSpeedTest(Trace& t) : m_trace(t) {}
    double download() override { return measure("download", m_down, m_down_fail); }
    double upload() override { return measure("upload", m_up, m_up_fail); }
    double m_down = 50e6, m_up = 10e6;
    std::optional<std::string> m_down_fail, m_up_fail;

  private:
    double measure(const char* what, double value, std::optional<std::string>& fail) {
        m_trace.line("lookup", {"speed", what});
        if (fail) {
            auto text = *fail;
            fail.reset();
            throw std::runtime_error(text);
        }
        return value;
    }
    Trace& m_trace;
};

class SimHttp final : public platform::HttpProbe {
  public:
    int get(const std::string&, double) override { return 200; }
};

class SimFiles final : public platform::FileSystem {
  public:
    SimFiles(const StartSettings& s, SimClock& c) : m_clock(c), m_hold(s.discovery_hold) {
        m_files.insert(s.files.begin(), s.files.end());
        m_unlistable.insert(s.unlistable.begin(), s.unlistable.end());
        if (s.profile) m_profile = *s.profile;
    }
    std::optional<std::string> environment(const std::string& name) override {
        if (name == "USERPROFILE") return m_profile;
        return std::nullopt;
    }
    void walk(const std::string& root,
              const std::function<void(const std::string&)>& visit) override {
        while (m_hold) {
            m_waiter = SimClock::current_task();
            m_clock.block_current();
        }
        std::string prefix = root;
        if (prefix.empty() || prefix.back() != '/') prefix += '/';
        for (const auto& f : m_files) {
            if (f.rfind(prefix, 0) != 0) continue;
            if (hidden(f)) continue;
            visit(f);
        }
    }
    void release() {
        m_hold = false;
        if (m_waiter >= 0) m_clock.wake(m_waiter);
        m_waiter = -1;
    }

  private:
    bool hidden(const std::string& file) const {
        for (const auto& u : m_unlistable) {
            std::string p = u.back() == '/' ? u : u + '/';
            if (file.rfind(p, 0) == 0) return true;
        }
        return false;
    }
    SimClock& m_clock;
    bool m_hold;
    int m_waiter = -1;
    std::set<std::string> m_files;
    std::set<std::string> m_unlistable;
    std::optional<std::string> m_profile;
};

class SimShortcuts final : public platform::ShortcutWriter {
  public:
    explicit SimShortcuts(Trace& t) : m_trace(t) {}
    void write(const std::string& link, const std::string& target) override {
        m_trace.line("shortcut", {link, target});
    }

  private:
    Trace& m_trace;
};

// The simulated desktop has one window titled with the search text, the assistant's console,
// and whatever windows the hook adds (the main window once it is built).
class SimWindows final : public platform::WindowSearch {
  public:
    SimWindows(Trace& t, SimPlatform& owner) : m_trace(t), m_owner(owner) {}
    int hide(const std::string&) override { return search("hide", false); }
    int show(const std::string&) override { return search("show", true); }

  private:
    int search(const char* what, bool show) {
        const int found = 1 + (m_owner.on_window_search ? m_owner.on_window_search(show) : 0);
        m_trace.line("windows", {what, std::to_string(found)});
        return found;
    }
    Trace& m_trace;
    SimPlatform& m_owner;
};

}  // namespace

// The recogniser plays the script: each listen takes the directives up to the next phrase.
class SimRecogniser final : public platform::Recogniser {
  public:
    SimRecogniser(std::vector<Directive> d, SimPlatform::Impl& impl, SimPlatform& owner)
        : m_directives(std::move(d)), m_impl(impl), m_owner(owner) {}
    platform::Phrase listen() override;
    std::string recognise(const platform::Phrase& phrase, const std::string& language) override;
    void keep_listening() { m_keep_listening = true; }
    void inject(Directive d);

  private:
    void apply(const Directive& d);
    std::optional<Directive> next_directive();
    void wait_for_injection();

    std::vector<Directive> m_directives;
    std::size_t m_next = 0;
    bool m_keep_listening = false;
    std::mutex m_injected_mutex;
    std::deque<Directive> m_injected;
    int m_waiter = -1;  // the task waiting for an injected directive
    std::optional<Directive> m_failure;
    SimPlatform::Impl& m_impl;
    SimPlatform& m_owner;
};

struct SimPlatform::Impl {
    Impl(SimPlatform& owner, const StartSettings& s, std::vector<Directive> d, Trace& t,
         SimClock& c)
        : random(s.seed),
          log(t, owner),
          display(t),
          recogniser(std::move(d), *this, owner),
          speech(t, c),
          sessions(t, s.sessions),
          endpoint(t),
          input(t),
          notifier(t, c),
          browser(t),
          processes(t),
          sound(t, c),
          brightness(t),
          geolocation(t),
          encyclopedia(t),
          translator(t),
          speed(t),
          files(s, c),
          shortcuts(t),
          windows(t, owner),
          rules(t) {}
    SimRandom random;
    SimLogger log;
    SimDisplay display;
    SimRecogniser recogniser;
    SimSpeech speech;
    SimSessions sessions;
    SimEndpoint endpoint;
    SimInput input;
    SimNotifier notifier;
    SimBrowser browser;
    SimProcesses processes;
    SimSound sound;
    SimBattery battery;
    SimBrightness brightness;
    SimGeolocation geolocation;
    SimEncyclopedia encyclopedia;
    SimTranslator translator;
    SimSpeedTest speed;
    SimHttp http;
    SimFiles files;
    SimShortcuts shortcuts;
    SimWindows windows;
    SimRuleReport rules;
};

std::optional<Directive> SimRecogniser::next_directive() {
    {
        std::lock_guard lock(m_injected_mutex);
        if (!m_injected.empty()) {
            Directive d = std::move(m_injected.front());
            m_injected.pop_front();
            return d;
        }
    }
    if (m_next < m_directives.size()) return m_directives[m_next++];
    return std::nullopt;
}

void SimRecogniser::wait_for_injection() {
    {
        std::lock_guard lock(m_injected_mutex);
        if (!m_injected.empty()) return;
        m_waiter = SimClock::current_task();
    }
    m_owner.clock().block_current();
}

void SimRecogniser::inject(Directive d) {
    int waiter = -1;
    {
        std::lock_guard lock(m_injected_mutex);
        m_injected.push_back(std::move(d));
        waiter = std::exchange(m_waiter, -1);
    }
    if (waiter >= 0) m_owner.clock().wake(waiter);
}

// A script names a microphone failure by the device's text; the device's error numbers tell
// the two failures the assistant answers in its own way from every other.
[[noreturn]] static void throw_microphone_failure(const std::string& text) {
    if (text.find("[Errno -9999]") != std::string::npos) throw platform::MicrophoneBlocked(text);
    if (text.find("[Errno -9992]") != std::string::npos) throw platform::DeviceOutOfMemory(text);
    throw platform::OsError(text);
}

platform::Phrase SimRecogniser::listen() {
    for (;;) {
        const auto next = next_directive();
        if (!next) {
            if (!m_keep_listening) break;
            wait_for_injection();
            continue;
        }
        const Directive& d = *next;
        if (d.keyword == "hear") {
            m_failure.reset();
            return platform::Phrase{{}, 0, d.text};
        }
        if (d.keyword == "fail") {
            m_failure = d;
            return platform::Phrase{};
        }
        if (d.keyword == "mic-fail") throw_microphone_failure(d.text);
        apply(d);
    }
    throw platform::ListenerClosed{};
}

std::string SimRecogniser::recognise(const platform::Phrase& phrase, const std::string&) {
    if (!m_failure) return phrase.text;
    const auto kind = m_failure->kind;
    const auto text = m_failure->text;
    m_failure.reset();
    if (kind == "unrecognised") throw platform::SpeechNotRecognised(text);
    if (kind == "request") throw platform::RequestFailed(text);
    if (kind == "reset") throw platform::ConnectionReset(text);
    if (kind == "timeout") throw platform::ConnectionTimedOut(text);
    if (kind == "oserror") throw platform::OsError(text);
    throw std::runtime_error(text);
}

void SimRecogniser::apply(const Directive& d) {
    auto& i = m_impl;
    const auto& k = d.keyword;
    if (k == "advance") {
        m_owner.clock().sleep(d.number);
    } else if (k == "battery") {
        if (d.kind == "none")
            i.battery.m_state.reset();
        else
            i.battery.m_state =
                platform::BatteryState{static_cast<int>(d.number), d.kind == "plugged"};
    } else if (k == "brightness") {
        i.brightness.m_percent = static_cast<int>(d.number);
    } else if (k == "endpoint") {
        i.endpoint.preset(d.number);
    } else if (k == "wiki") {
        i.encyclopedia.m_next.push_back({{d.text, d.kind}, std::nullopt});
    } else if (k == "wiki-fail") {
        i.encyclopedia.m_next.push_back({{}, d.text});
    } else if (k == "translate" || k == "translate-fail") {
        i.translator.m_next.emplace_back(d.text, k == "translate-fail");
    } else if (k == "geo") {
        i.geolocation.m_record[d.kind] = d.text;
    } else if (k == "geo-fail") {
        i.geolocation.m_fail = d.text;
    } else if (k == "speed") {
        i.speed.m_down = d.number;
        i.speed.m_up = d.number2;
    } else if (k == "speed-fail") {
        (d.kind == "download" ? i.speed.m_down_fail : i.speed.m_up_fail) = d.text;
    } else if (k == "exit") {
        i.processes.m_exits.push_back(static_cast<int>(d.number));
    } else if (k == "discovery") {
        i.files.release();
    } else if (k == "dump") {
        m_owner.trace().line(
            "state", m_owner.state_line ? m_owner.state_line() : std::vector<std::string>{});
    } else if (k == "tray") {
        if (m_owner.on_tray) m_owner.on_tray(d.text);
    } else if (k == "close-window") {
        if (m_owner.on_close_window) m_owner.on_close_window();
    }
}

SimPlatform::SimPlatform(Script script, std::ostream& trace_out) : m_start(script.start) {
    m_clock = std::make_unique<SimClock>(m_start.clock);
    m_trace = std::make_unique<Trace>(trace_out, *m_clock);
    m_impl =
        std::make_unique<Impl>(*this, m_start, std::move(script.directives), *m_trace, *m_clock);
    auto& i = *m_impl;
    m_platform = platform::Platform{
        m_clock.get(), &i.random,   &i.log,        &i.display,     &i.recogniser,   &i.speech,
        &i.sessions,   &i.endpoint, &i.input,      &i.notifier,    &i.browser,      &i.processes,
        &i.sound,      &i.battery,  &i.brightness, &i.geolocation, &i.encyclopedia, &i.translator,
        &i.speed,      &i.http,     &i.files,      &i.shortcuts,   &i.windows};
    m_platform.rules = &i.rules;
}

SimPlatform::~SimPlatform() = default;

void SimPlatform::keep_listening() {
    m_impl->recogniser.keep_listening();
}

void SimPlatform::inject(Directive directive) {
    m_impl->recogniser.inject(std::move(directive));
}

}  // namespace mavu::sim
