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

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};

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
    void take(const Endpoint& d) { m_db = d.db; }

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
        return wait == platform::Wait::NoWait ? 0 : status;
    }
    void take(const Exit& d) { m_exits.push_back(d.status); }

  private:
    Trace& m_trace;
    std::deque<int> m_exits;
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
    void take(const sim::Battery& d) {
        if (d.percent)
            m_state = platform::BatteryState{*d.percent, d.plugged};
        else
            m_state.reset();
    }

  private:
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
    void take(const sim::Brightness& d) { m_percent = d.percent; }

  private:
    Trace& m_trace;
    int m_percent = 50;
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
    void take(const Geo& d) { m_record[d.field] = d.value; }
    void take(const GeoFail& d) { m_fail = d.text; }

  private:
    Trace& m_trace;
    platform::GeoRecord m_record;
    std::optional<std::string> m_fail;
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
    void take(const Wiki& d) { m_next.push_back({{d.summary, d.sentence}, std::nullopt}); }
    void take(const WikiFail& d) { m_next.push_back({{}, d.text}); }

  private:
    struct Next {
        platform::Article article;
        std::optional<std::string> fail;
    };
    Trace& m_trace;
    std::deque<Next> m_next;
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
    void take(const Translate& d) { m_next.emplace_back(d.text, false); }
    void take(const TranslateFail& d) { m_next.emplace_back(d.text, true); }

  private:
    Trace& m_trace;
    std::deque<std::pair<std::string, bool>> m_next;
};

class SimSpeedTest final : public platform::SpeedTest {
  public:
    explicit SimSpeedTest(Trace& t) : m_trace(t) {}
    double download() override { return measure("download", m_down, m_down_fail); }
    double upload() override { return measure("upload", m_up, m_up_fail); }
    void take(const Speed& d) {
        m_down = d.down;
        m_up = d.up;
    }
    void take(const SpeedFail& d) {
        (d.which == Measurement::Download ? m_down_fail : m_up_fail) = d.text;
    }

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
    double m_down = 50e6, m_up = 10e6;
    std::optional<std::string> m_down_fail, m_up_fail;
};

class SimHttp final : public platform::HttpProbe {
  public:
    int get(const std::string&, double) override { return 200; }
};

// The simulated drive: the script's files, each folder listing its entries in the order the
// script first names them, paths in the Windows form of the walk.
class SimFiles final : public platform::FileSystem {
  public:
    SimFiles(const StartSettings& s, SimClock& c) : m_clock(c), m_hold(s.discovery_hold) {
        m_nodes.push_back({"", true, {}});
        for (const auto& f : s.files) add_file(f);
        m_unlistable.insert(s.unlistable.begin(), s.unlistable.end());
        if (s.profile) m_profile = *s.profile;
    }
    std::optional<std::string> environment(const std::string& name) override {
        if (name == "USERPROFILE") return m_profile;
        return std::nullopt;
    }
    std::string working_directory() override { return "C:\\Mavu"; }
    const platform::DiscoveryProfile& discovery_profile() override {
        return platform::windows_discovery_profile();
    }
    void walk(const std::string& root,
              const std::function<void(const platform::WalkEntry&)>& visit) override {
        // Only the drive walk is held; the Desktop walk before it is not.
        while (m_hold && root == "/") {
            m_waiter = SimClock::current_task();
            m_clock.block_current();
        }
        const auto start = find_folder(root);
        if (!start) return;
        std::string path = root;
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        walk_folder(*start, path, root == "/" ? "" : last_name(path), visit);
    }
    void take(const DiscoveryRelease&) {
        m_hold = false;
        if (m_waiter >= 0) m_clock.wake(m_waiter);
        m_waiter = -1;
    }

  private:
    struct Node {
        std::string name;
        bool folder = false;
        std::vector<std::size_t> children;
    };
    struct Entry final : platform::WalkEntry {
        bool is_file() const override { return true; }
    };

    static std::vector<std::string> parts(const std::string& path) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < path.size()) {
            auto end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            if (end > start) out.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    static std::string last_name(const std::string& path) {
        const auto slash = path.find_last_of("/\\");
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    std::optional<std::size_t> child(std::size_t node, const std::string& name, bool folder) {
        for (auto c : m_nodes[node].children)
            if (m_nodes[c].name == name && m_nodes[c].folder == folder) return c;
        return std::nullopt;
    }
    void add_file(const std::string& path) {
        const auto names = parts(path);
        std::size_t node = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const bool folder = i + 1 < names.size();
            if (auto c = child(node, names[i], folder)) {
                node = *c;
                continue;
            }
            m_nodes.push_back({names[i], folder, {}});
            m_nodes[node].children.push_back(m_nodes.size() - 1);
            node = m_nodes.size() - 1;
        }
    }
    std::optional<std::size_t> find_folder(const std::string& path) {
        std::size_t node = 0;
        for (const auto& name : parts(path)) {
            auto c = child(node, name, true);
            if (!c) return std::nullopt;
            node = *c;
        }
        return node;
    }
    // slash_path is the folder written with "/", as the unlistable directive names it; path is
    // the walk's form: the root's children "/" and the name, deeper folders joined with "\".
    void walk_folder(std::size_t node, const std::string& path, const std::string& name,
                     const std::function<void(const platform::WalkEntry&)>& visit,
                     const std::string& slash_path = "") {
        const std::string own = slash_path.empty() ? path : slash_path;
        if (m_unlistable.count(own) || m_unlistable.count(own + "/")) return;
        for (auto c : m_nodes[node].children) {
            if (m_nodes[c].folder) continue;
            Entry e;
            e.folder = path;
            e.folder_name = name;
            e.name = m_nodes[c].name;
            visit(e);
        }
        for (auto c : m_nodes[node].children) {
            if (!m_nodes[c].folder) continue;
            const auto& child_name = m_nodes[c].name;
            const std::string child_path =
                path == "/" ? "/" + child_name : path + "\\" + child_name;
            const std::string child_slash = (own == "/" ? "" : own) + "/" + child_name;
            walk_folder(c, child_path, child_name, visit, child_slash);
        }
    }

    SimClock& m_clock;
    bool m_hold;
    int m_waiter = -1;
    std::vector<Node> m_nodes;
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

// The recogniser plays the script: each listen takes the directives up to the next phrase and
// hands the others to the services as it meets them.
class SimRecogniser final : public platform::Recogniser {
  public:
    SimRecogniser(std::vector<Directive> d, SimClock& clock,
                  std::function<void(const Directive&)> deliver)
        : m_directives(std::move(d)), m_clock(clock), m_deliver(std::move(deliver)) {}
    platform::Phrase listen() override;
    /// Called once, when the first listen begins.
    std::function<void()> on_first_listen;
    std::string recognise(const platform::Phrase& phrase, const std::string& language) override;
    void keep_listening() { m_keep_listening = true; }
    void inject(Directive d);

  private:
    std::optional<Directive> next_directive();
    void wait_for_injection();

    std::vector<Directive> m_directives;
    std::size_t m_next = 0;
    SimClock& m_clock;
    std::function<void(const Directive&)> m_deliver;
    bool m_keep_listening = false;
    std::mutex m_injected_mutex;
    std::deque<Directive> m_injected;
    int m_waiter = -1;  // the task waiting for an injected directive
    std::optional<Fail> m_failure;
};

namespace {

// The errors a failing microphone and a failing recogniser raise.
// A script names a microphone failure by the device's text; the device's error numbers tell
// the two failures the assistant answers in its own way from every other.
[[noreturn]] void throw_failure(const MicFail& d) {
    if (d.text.find("[Errno -9999]") != std::string::npos)
        throw platform::MicrophoneBlocked(d.text);
    if (d.text.find("[Errno -9992]") != std::string::npos)
        throw platform::DeviceOutOfMemory(d.text);
    throw platform::OsError(d.text);
}

[[noreturn]] void throw_failure(const Fail& d) {
    switch (d.kind) {
        case FailKind::Unrecognised:
            throw platform::SpeechNotRecognised(d.text);
        case FailKind::Request:
            throw platform::RequestFailed(d.text);
        case FailKind::Reset:
            throw platform::ConnectionReset(d.text);
        case FailKind::Timeout:
            throw platform::ConnectionTimedOut(d.text);
        case FailKind::OsError:
            throw platform::OsError(d.text);
        case FailKind::Other:
            break;
    }
    throw std::runtime_error(d.text);
}

}  // namespace

struct SimPlatform::Impl {
    Impl(SimPlatform& owner, const StartSettings& s, std::vector<Directive> d, Trace& t,
         SimClock& c)
        : random(s.seed),
          log(t, owner),
          display(t),
          recogniser(std::move(d), c, [this, &owner](const Directive& x) { deliver(owner, x); }),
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

    // Each directive that is not a phrase goes to the service it describes, or to the parts
    // above the platform through the owner's hooks.
    void deliver(SimPlatform& owner, const Directive& d) {
        std::visit(
            Overloaded{
                [&](const Advance& x) { owner.clock().sleep(x.seconds); },
                [&](const Battery& x) { battery.take(x); },
                [&](const Brightness& x) { brightness.take(x); },
                [&](const Endpoint& x) { endpoint.take(x); },
                [&](const Wiki& x) { encyclopedia.take(x); },
                [&](const WikiFail& x) { encyclopedia.take(x); },
                [&](const Translate& x) { translator.take(x); },
                [&](const TranslateFail& x) { translator.take(x); },
                [&](const Geo& x) { geolocation.take(x); },
                [&](const GeoFail& x) { geolocation.take(x); },
                [&](const Speed& x) { speed.take(x); }, [&](const SpeedFail& x) { speed.take(x); },
                [&](const Exit& x) { processes.take(x); },
                [&](const DiscoveryRelease& x) { files.take(x); },
                [&](const Dump&) {
                    owner.trace().line("state", owner.state_line ? owner.state_line()
                                                                 : std::vector<std::string>{});
                },
                [&](const Tray& x) {
                    if (owner.on_tray) owner.on_tray(x.entry);
                },
                [&](const CloseWindow&) {
                    if (owner.on_close_window) owner.on_close_window();
                },
                // Phrases stay with the recogniser; start-up directives never get this far.
                [](const Hear&) {}, [](const Fail&) {}, [](const MicFail&) {}, [](const Clock&) {},
                [](const Seed&) {}, [](const Missing&) {}, [](const Session&) {},
                [](const File&) {}, [](const Unlistable&) {}, [](const Profile&) {},
                [](const DiscoveryHold&) {}, [](const QuietStart&) {}},
            d);
    }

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
    m_clock.block_current();
}

void SimRecogniser::inject(Directive d) {
    int waiter = -1;
    {
        std::lock_guard lock(m_injected_mutex);
        m_injected.push_back(std::move(d));
        waiter = std::exchange(m_waiter, -1);
    }
    if (waiter >= 0) m_clock.wake(waiter);
}

platform::Phrase SimRecogniser::listen() {
    if (auto first = std::exchange(on_first_listen, nullptr)) first();
    for (;;) {
        const auto next = next_directive();
        if (!next) {
            if (!m_keep_listening) break;
            wait_for_injection();
            continue;
        }
        if (const auto* hear = std::get_if<Hear>(&*next)) {
            m_failure.reset();
            return platform::Phrase{{}, 0, hear->text};
        }
        if (const auto* fail = std::get_if<Fail>(&*next)) {
            m_failure = *fail;
            return platform::Phrase{};
        }
        if (const auto* mic = std::get_if<MicFail>(&*next)) throw_failure(*mic);
        m_deliver(*next);
    }
    throw platform::ListenerClosed{};
}

std::string SimRecogniser::recognise(const platform::Phrase& phrase, const std::string&) {
    if (!m_failure) return phrase.text;
    const Fail failure = std::move(*m_failure);
    m_failure.reset();
    throw_failure(failure);
}

SimPlatform::SimPlatform(Script script, std::ostream& trace_out) : m_start(script.start) {
    m_clock = std::make_unique<SimClock>(m_start.clock);
    m_trace = std::make_unique<Trace>(trace_out, *m_clock);
    m_impl =
        std::make_unique<Impl>(*this, m_start, std::move(script.directives), *m_trace, *m_clock);
    auto& i = *m_impl;
    if (m_start.quiet_start) {
        // The start-up runs unseen; the trace and the clock's time both begin at the first
        // listen, so a change to start-up moves nothing after it.
        m_trace->set_quiet(true);
        i.recogniser.on_first_listen = [this] {
            m_clock->move_origin_here();
            m_trace->set_quiet(false);
        };
    }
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
