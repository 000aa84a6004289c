// The audio backends across a restart of the sound server: the test runs a sound server of its
// own (scripts/pulse_daemon.sh, or the PipeWire of scripts/pipewire_daemon.sh when
// MAVU_SOUND_DAEMON names it) and stops and starts it again between spoken replies, as a user's
// sound server is restarted.

#include <gtest/gtest.h>
#include <pulse/volume.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "core/speech.h"
#include "platform/clock_std.h"
#include "platform/linux/audio.h"
#include "platform/linux/audio_sessions_pulse.h"
#include "pulse_test_support.h"
#include "winv/winv.h"

namespace mavu::linux_backend {
namespace {

using std::chrono::steady_clock;

constexpr const char* k_player = "pulse_tone_player";

// A log that keeps its lines; the speech output logs a failed reply at debug level.
struct RecordingLog : platform::Logger {
    std::mutex lock;
    std::vector<std::string> lines;
    void write(platform::Level, const std::string& message) override {
        std::lock_guard guard(lock);
        lines.push_back(message);
    }
    std::size_t size() {
        std::lock_guard guard(lock);
        return lines.size();
    }
    std::string since(std::size_t first) {
        std::lock_guard guard(lock);
        std::string text;
        for (std::size_t i = first; i < lines.size(); ++i) text += lines[i] + "\n";
        return text;
    }
};

class ServerRestart : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { daemon = new test::PulseDaemon(); }
    static void TearDownTestSuite() {
        delete daemon;
        daemon = nullptr;
    }
    static void restart() {
        daemon->stop();
        daemon->start();
    }
    static test::PulseDaemon* daemon;
};
test::PulseDaemon* ServerRestart::daemon = nullptr;

// What one spoken reply did, as seen from outside the assistant.
struct ReplySeen {
    std::uint32_t quietest_other = PA_VOLUME_NORM;
    long loudest_master = 0;
    bool heard = false;
    std::string failures;  ///< what the speech output logged
};

ReplySeen speak_and_watch(Speech& speech, winv::Volume& volume, RecordingLog& log, pid_t other) {
    ReplySeen seen;
    const std::size_t logged = log.size();
    test::MonitorRecorder recorder;
    std::atomic<bool> done = false;
    std::thread watch([&] {
        while (!done) {
            for (const auto index : test::sink_inputs_of(other)) {
                const auto v = test::sink_input_volume(index);
                if (!v.empty()) seen.quietest_other = std::min(seen.quietest_other, v.front());
            }
            seen.loudest_master = std::max(seen.loudest_master, volume.get_volume());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    speech.mavu_say("The sound server is back and so am I");
    done = true;
    watch.join();
    // The reply's audio, well above the other program's quiet tone.
    seen.heard = test::peak(recorder.since(0)) > 6000;
    recorder.stop();
    seen.failures = log.since(logged);
    return seen;
}

TEST_F(ServerRestart, RepliesDuckAndRaiseTheMasterVolumeAgainOnceTheServerIsBack) {
    test::ChildProcess player(test::tone_player_argv(120, 1, true));
    RecordingLog log;
    const auto backends = make_audio_backends(log);
    ASSERT_TRUE(backends.speech && backends.sessions && backends.endpoint) << log.since(0);

    const auto listed = test::sessions_once_listed(*backends.sessions, k_player);
    ASSERT_TRUE(listed);
    platform::StdClock clock;
    auto os = test::audio_platform(backends, clock, log);
    winv::Volume volume(*backends.endpoint);
    Speech speech(os, volume, *listed);
    speech.configure();

    auto reply_works = [&](const char* when) {
        volume.set_volume(50);
        const ReplySeen seen = speak_and_watch(speech, volume, log, player.pid());
        EXPECT_EQ(seen.failures, "") << when;
        EXPECT_TRUE(seen.heard) << when;
        EXPECT_EQ(seen.quietest_other,
                  static_cast<std::uint32_t>(std::lround(0.1 * PA_VOLUME_NORM)))
            << when;
        EXPECT_EQ(seen.loudest_master, 70) << when;
        EXPECT_EQ(volume.get_volume(), 50) << when;
        for (const auto index : test::sink_inputs_of(player.pid()))
            EXPECT_EQ(test::sink_input_volume(index), std::vector<std::uint32_t>{PA_VOLUME_NORM})
                << when;
    };
    reply_works("before the restart");

    daemon->stop();
    // A reply while the server is away fails soon, and says so in the log.
    const std::size_t logged = log.size();
    const auto start = steady_clock::now();
    speech.mavu_say("Nobody hears this");
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_NE(log.since(logged), "");

    daemon->start();
    // The other program plays on, on the restarted server (with new stream indexes).
    ASSERT_TRUE(test::wait_until([&] { return !test::sink_inputs_of(player.pid()).empty(); }));
    reply_works("after the restart");
}

TEST_F(ServerRestart, AnIndexFromBeforeTheRestartNeverReachesAnotherProgramsStream) {
    // Fresh servers number their streams alike: the first stream of each gets the same index.
    // PipeWire numbers its clients and streams (and more) together, so each server gets the two
    // connections here before the program plays; even so a restart often numbers them
    // otherwise, and the new server is then restarted again.
    auto pulse = PulseConnection::connect("Mavu");
    PulseAudioSessions sessions(pulse);
    auto restart_and_connect = [&] {
        restart();
        return test::wait_until([&] {
            try {
                return sessions.list().empty() && test::sink_input_count() == 0;
            } catch (const std::runtime_error&) {
                return false;  // not connected again yet
            }
        });
    };
    std::vector<platform::AudioSession> listed;
    std::unique_ptr<test::ChildProcess> second;
    std::vector<std::uint32_t> second_streams;
    for (int round = 0; round < 3 && !second; ++round) {
        ASSERT_TRUE(restart_and_connect());
        auto first = std::make_unique<test::ChildProcess>(test::tone_player_argv(60));
        ASSERT_TRUE(test::wait_until([&] { return (listed = sessions.list()).size() == 1; },
                                     std::chrono::seconds(10)));
        for (int attempt = 0; attempt < 10 && !second; ++attempt) {
            ASSERT_TRUE(restart_and_connect());
            first.reset();  // it does not play on the new server
            second = std::make_unique<test::ChildProcess>(test::tone_player_argv(60));
            ASSERT_TRUE(test::wait_until(
                [&] {
                    second_streams = test::sink_inputs_of(second->pid());
                    return second_streams.size() == 1 &&
                           test::plays_on_default_sink(second_streams[0]);
                },
                std::chrono::seconds(10)));
            if (second_streams[0] != listed[0].id) second.reset();
        }
    }
    ASSERT_TRUE(second) << "the new server numbers its streams otherwise";
    // WirePlumber gives a new stream the volume it last stored for the program, and it stores
    // a change only a second after it: a restart soon after a reply ended can bring back the
    // ducked volume. The second program starts from full volume here.
    test::set_sink_input_volume(second_streams[0], {PA_VOLUME_NORM});

    // The first program's session has ended; the second program's stream is not its stand-in.
    EXPECT_NO_THROW(sessions.set_volume(listed[0], 0.1));
    EXPECT_EQ(test::sink_input_volume(second_streams[0]),
              std::vector<std::uint32_t>{PA_VOLUME_NORM});
    // A list taken now has the second program, and its session can be set.
    const auto now = sessions.list();
    ASSERT_EQ(now.size(), 1u);
    sessions.set_volume(now[0], 0.5);
    EXPECT_EQ(test::sink_input_volume(second_streams[0]),
              std::vector<std::uint32_t>{static_cast<std::uint32_t>(PA_VOLUME_NORM / 2)});
}

TEST_F(ServerRestart, WhileTheServerIsAwayRequestsFailSoonAndTheConnectionEndsAtOnce) {
    auto sessions = std::make_unique<PulseAudioSessions>(PulseConnection::connect("Mavu"));
    daemon->stop();
    auto outage = std::async(std::launch::async, [&] {
        for (int i = 0; i < 5; ++i) EXPECT_THROW(sessions->list(), std::runtime_error);
        // Ending the program during the outage, with a try to connect again pending.
        sessions.reset();
    });
    EXPECT_EQ(outage.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    daemon->start();
}

}  // namespace
}  // namespace mavu::linux_backend
