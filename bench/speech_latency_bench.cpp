// speech_latency_bench [REPLIES] [OTHER_PROGRAMS]: speaks replies through the real core
// (Speech::mavu_say) over the Linux audio backends, while other programs play, and prints for
// each reply
//   - the latency from the reply's text being handed over (the call of mavu_say) to its first
//     samples being handed over to PulseAudio, and the part of it inside the engine (from the
//     engine's speak to the first samples);
//   - the ducking overhead: the time mavu_say takes beyond the engine's speak (the designed
//     waits of 0.2 s before and 0.8 s after, plus setting the sessions and the master volume),
//     before the speech and after it;
// then what one request of each kind costs. Goals: other programs ducked at most 10 ms beyond
// the designed 1.0 s, and the first audio at most 10 ms after the designed 0.2 s.
// Needs a PulseAudio server: run it on a desktop, or as
//   scripts/with_pulseaudio.sh build/bench/speech_latency_bench
// The other programs are paplay instances playing silence, ended by their process ids.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/speech.h"
#include "platform/clock_std.h"
#include "platform/linux/audio_sessions_pulse.h"
#include "platform/linux/master_endpoint_pulse.h"
#include "platform/linux/speech_espeak.h"
#include "winv/winv.h"

extern char** environ;

namespace {

using namespace mavu;
using Steady = std::chrono::steady_clock;

double ms_between(Steady::time_point a, Steady::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Replies of the kinds the assistant gives: short, medium, long.
const char* const k_replies[] = {
    "I've set it",
    "It's 07:05:10",
    "My name is Mavu, I'm your voice assistant",
    "Alarm time is up, wake up! Beep beep beep beep beep beep beep beep",
    "The Eiffel Tower is a wrought-iron lattice tower on the Champ de Mars in Paris, France.",
};

// Times the engine's speak calls and notes when each text's first samples went to the server.
class TimedEngine final : public platform::SpeechEngine {
  public:
    explicit TimedEngine(linux_backend::EspeakSpeechEngine& engine) : m_engine(engine) {
        m_engine.set_audio_started_hook([this] { first_audio = Steady::now(); });
    }
    void set_voice(const std::string& token) override { m_engine.set_voice(token); }
    void set_rate(int wpm) override { m_engine.set_rate(wpm); }
    int rate() const override { return m_engine.rate(); }
    void set_volume(int volume) override { m_engine.set_volume(volume); }
    void speak(const std::string& text) override {
        speak_start = Steady::now();
        m_engine.speak(text);
        speak_end = Steady::now();
    }

    Steady::time_point speak_start, speak_end, first_audio;

  private:
    linux_backend::EspeakSpeechEngine& m_engine;
};

struct LogToStderr final : platform::Logger {
    void write(platform::Level level, const std::string& message) override {
        std::cerr << platform::level_name(level) << " " << message << "\n";
    }
};

pid_t start_silent_player() {
    const char* argv[] = {"paplay",         "--raw",     "--rate=16000", "--channels=1",
                          "--format=s16le", "/dev/zero", nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "paplay", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    return pid;
}

struct Figures {
    std::vector<double> latency, engine_latency, overhead, before, after, speak;
};

void print_summary(const char* what, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    std::printf("%-42s min %8.1f  median %8.1f  max %8.1f ms\n", what, values.front(),
                values[values.size() / 2], values.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int replies = argc > 1 ? std::atoi(argv[1]) : 10;
    const int others = argc > 2 ? std::atoi(argv[2]) : 3;
    try {
        auto pulse = linux_backend::PulseConnection::connect("Mavu");
        linux_backend::PulseAudioSessions sessions(pulse);
        linux_backend::PulseMasterEndpoint endpoint(pulse);
        linux_backend::EspeakSpeechEngine espeak;
        TimedEngine engine(espeak);
        platform::StdClock clock;
        LogToStderr log;

        std::vector<pid_t> players;
        for (int i = 0; i < others; ++i) players.push_back(start_silent_player());
        std::size_t listed = 0;
        for (int i = 0; i < 100 && listed < static_cast<std::size_t>(others); ++i) {
            clock.sleep(0.05);
            listed = sessions.list().size();
        }

        platform::Platform os;
        os.clock = &clock;
        os.log = &log;
        os.speech = &engine;
        os.sessions = &sessions;
        os.endpoint = &endpoint;
        winv::Volume volume(endpoint);
        volume.set_volume(50);
        Speech speech(os, volume, sessions.list());
        speech.configure();
        std::printf("%zu other sessions ducked; %d replies\n\n", speech.sessions().size(), replies);
        std::printf("%-6s %12s %12s %12s %12s  %s\n", "reply", "latency ms", "in engine",
                    "ducking ms", "speak ms", "text");

        Figures figures;
        for (int i = 0; i < replies; ++i) {
            const char* text = k_replies[i % std::size(k_replies)];
            const auto handed_over = Steady::now();
            speech.mavu_say(text);
            const auto done = Steady::now();
            const double latency = ms_between(handed_over, engine.first_audio);
            const double in_engine = ms_between(engine.speak_start, engine.first_audio);
            const double speak = ms_between(engine.speak_start, engine.speak_end);
            const double overhead = ms_between(handed_over, done) - speak;
            figures.latency.push_back(latency);
            figures.engine_latency.push_back(in_engine);
            figures.overhead.push_back(overhead);
            figures.before.push_back(ms_between(handed_over, engine.speak_start) - 200.0);
            figures.after.push_back(ms_between(engine.speak_end, done) - 800.0);
            std::printf("%-6d %12.1f %12.1f %12.1f %12.1f  %s\n", i + 1, latency, in_engine,
                        overhead, speak, text);
        }
        std::printf("\n");
        print_summary("latency, text handed over -> first audio", figures.latency);
        print_summary("  of it in the engine (speak -> audio)", figures.engine_latency);
        print_summary("ducking overhead per reply", figures.overhead);
        std::vector<double> beyond_waits;
        for (double o : figures.overhead) beyond_waits.push_back(o - 1000.0);
        print_summary("  beyond the designed 1.0 s of waits", beyond_waits);
        print_summary("    of it before the speech (beyond 0.2 s)", figures.before);
        print_summary("    of it after the speech (beyond 0.8 s)", figures.after);
        std::printf("goals: beyond the designed waits <= 10 ms; first audio <= 210 ms\n");

        // What each kind of request costs, for reading the overhead above.
        std::vector<double> batch_ms, read_ms, set_ms;
        std::vector<platform::SessionVolume> all;
        for (const auto& s : speech.sessions()) all.push_back({s, 1.0});
        for (int i = 0; i < 20; ++i) {
            auto t = Steady::now();
            sessions.set_volumes(all);
            batch_ms.push_back(ms_between(t, Steady::now()));
            t = Steady::now();
            const double db = endpoint.level_db();
            read_ms.push_back(ms_between(t, Steady::now()));
            t = Steady::now();
            endpoint.set_level_db(db);
            set_ms.push_back(ms_between(t, Steady::now()));
        }
        print_summary("setting every session (one step)", batch_ms);
        print_summary("reading the master volume", read_ms);
        print_summary("setting the master volume", set_ms);

        speech.restore_sessions();
        for (pid_t pid : players) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "speech_latency_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
