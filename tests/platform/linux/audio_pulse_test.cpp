// Audio sessions and the master endpoint against a real PulseAudio daemon (run through
// scripts/with_pulseaudio.sh: default sink "mavu_speakers", another sink "mavu_other").

#include <gtest/gtest.h>
#include <pulse/volume.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include "platform/linux/audio.h"
#include "platform/linux/audio_sessions_pulse.h"
#include "platform/linux/master_endpoint_pulse.h"
#include "platform/linux/pulse_playback.h"
#include "pulse_test_support.h"
#include "winv/winv.h"

namespace mavu::linux_backend {
namespace {

using platform::AudioSession;
using test::ChildProcess;
using test::wait_until;

// Sessions are told apart by this name: `players` counts by it, and any listed session with
// another name must be this process's own.
constexpr const char* k_player = "pulse_tone_player";

// Turns a fraction of full volume into PulseAudio's integer units, where PA_VOLUME_NORM (65536) is
// 100 %. 0.25 gives 16384; 0.1 gives 6553.6, rounded to 6554, so exact comparisons hold only if
// the code under test rounds the same way.
std::uint32_t raw(double volume) {
    return static_cast<std::uint32_t>(std::lround(volume * PA_VOLUME_NORM));
}

// Gives each test a known start: "mavu_speakers" as the default sink, both channels at full
// volume. GoogleTest builds a new fixture for each test, so no connection is carried over, but the
// daemon's state is, and SetUp has to reset it.
class PulseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::set_default_sink("mavu_speakers");
        test::set_default_sink_volume({PA_VOLUME_NORM, PA_VOLUME_NORM});
    }

    // Takes a new list on each call, so it can be polled. The result is empty when no session has
    // the name.
    std::vector<AudioSession> named(const std::string& name) {
        std::vector<AudioSession> found;
        for (const auto& s : sessions.list())
            if (s.name == name) found.push_back(s);
        return found;
    }

    // Waits until exactly `count` sessions of the tone player are listed; returns them.
    std::vector<AudioSession> players(std::size_t count) {
        // Declared outside the predicate because each poll assigns it. After a time-out it holds
        // the last list seen, whose size may differ from `count`; the EXPECT does not stop the
        // test, so callers assert the size before they index. `players(0)` waits for the streams
        // to go.
        std::vector<AudioSession> found;
        EXPECT_TRUE(wait_until([&] { return (found = named(k_player)).size() == count; }))
            << "tone player sessions listed: " << found.size() << ", expected " << count;
        return found;
    }

    // Must stay the first member: members are initialised in order of declaration, and the two
    // below are built from this connection, which they share.
    std::shared_ptr<PulseConnection> pulse = PulseConnection::connect("Mavu");
    PulseAudioSessions sessions{pulse};
    PulseMasterEndpoint endpoint{pulse};
};

TEST_F(PulseTest, ASecondProgramIsListedAndItsVolumeSetAndRestored) {
    ChildProcess player(test::tone_player_argv(60));
    const auto found = players(1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].own);
    // The levels of one spoken reply's ducking and ramp, and silence.
    // PipeWire acknowledges a volume before the stream takes it, so another client may read the
    // old level for a moment; PulseAudio has it at once.
    for (const double level : {0.75, 0.5, 0.1, 0.0, 0.25, 1.0}) {
        sessions.set_volume(found[0], level);
        // The player has one channel by default, so the whole reading is one element, such as
        // 49152 for 0.75.
        const std::vector<std::uint32_t> wanted{raw(level)};
        std::vector<std::uint32_t> read;
        EXPECT_TRUE(wait_until([&] {
            return (read = test::sink_input_volume(found[0].id)) == wanted;
        })) << "level "
            << level << ": read " << (read.empty() ? 0u : read[0]);
    }
}

TEST_F(PulseTest, SettingAVolumeKeepsTheBalanceOfTheChannels) {
    ChildProcess player(test::tone_player_argv(60, 2));
    const auto found = players(1);
    ASSERT_EQ(found.size(), 1u);
    // The first channel at half of the second is a ratio of 1:2. Setting 0.5 must bring the louder
    // one to 32768 and the other to 16384, not both to 32768.
    test::set_sink_input_volume(found[0].id, {PA_VOLUME_NORM / 2, PA_VOLUME_NORM});
    sessions.set_volume(found[0], 0.5);
    const auto channels = test::sink_input_volume(found[0].id);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[1], raw(0.5));
    // One unit of slack for rounding when the quieter channel is scaled.
    EXPECT_NEAR(channels[0], raw(0.25), 1);
}

TEST_F(PulseTest, OnlyStreamsOfTheDefaultSinkAreSessions) {
    // libpulse reads PULSE_SINK in the child and plays there instead of on the default sink.
    ChildProcess elsewhere(test::tone_player_argv(60), {{"PULSE_SINK", "mavu_other"}});
    ChildProcess here(test::tone_player_argv(60));
    // Both streams must exist before the list is taken. Otherwise a single session could just mean
    // that the other player had not started yet.
    ASSERT_TRUE(wait_until([] { return test::sink_input_count() == 2; }));
    const auto on_speakers = players(1);
    ASSERT_EQ(on_speakers.size(), 1u);

    // The list follows the sink that is the default when it is taken; the stream that went to
    // the default sink follows it there.
    test::set_default_sink("mavu_other");
    EXPECT_EQ(players(2).size(), 2u);
}

TEST_F(PulseTest, TheAssistantsOwnStreamIsMarkedOwn) {
    ChildProcess player(test::tone_player_argv(60));
    // This process plays too, as the speech does, until the sessions have been listed.
    std::atomic<bool> listed_both{false};
    // The playback lives and dies inside this thread, so the stream exists just as long as the
    // loop runs.
    std::thread own_stream([&] {
        PulsePlayback playback("Speech", 16000, 1, 0.1);
        // 800 samples at 16000 a second are 50 ms of silence, so the flag is looked at often.
        const std::vector<std::int16_t> quiet(800, 0);
        while (!listed_both) playback.write(quiet.data(), quiet.size());
    });
    std::vector<AudioSession> listed;
    listed_both = wait_until([&] { return (listed = sessions.list()).size() == 2; });
    // Set whatever the wait returned: after a time-out the flag would still be false and the join
    // below would never end.
    listed_both = true;
    // Joined before the first ASSERT, which returns from the test on failure; destroying a thread
    // that is still joinable ends the program.
    own_stream.join();
    ASSERT_EQ(listed.size(), 2u);
    for (const auto& s : listed) EXPECT_EQ(s.own, s.name != k_player) << s.name;
}

TEST_F(PulseTest, ASessionThatHasEndedIsLeftAloneWithoutAnError) {
    // Held by pointer so that the player can be ended in the middle of the test.
    auto player = std::make_unique<ChildProcess>(test::tone_player_argv(60));
    const auto found = players(1);
    ASSERT_EQ(found.size(), 1u);
    player.reset();
    // Waits until the stream is gone from the list, so the calls below really use a stale session.
    players(0);
    EXPECT_NO_THROW(sessions.set_volume(found[0], 0.1));
    EXPECT_NO_THROW(sessions.set_volume(found[0], 1.0));
}

TEST_F(PulseTest, SessionsSetTogetherEachGetTheirOwnVolumeAndOneThatEndedIsSkipped) {
    ChildProcess mono(test::tone_player_argv(60));
    ChildProcess stereo(test::tone_player_argv(60, 2));
    auto ending = std::make_unique<ChildProcess>(test::tone_player_argv(60));
    const auto found = players(3);
    ASSERT_EQ(found.size(), 3u);
    // The stereo player is the session with two channels; of the other two, the one still
    // listed after a player ends is the one that plays on.
    std::vector<AudioSession> one_channel;
    AudioSession two_channels;
    for (const auto& s : found) {
        // All three sessions have the same name, so the channel count is what singles out the
        // stereo one.
        if (test::sink_input_volume(s.id).size() == 2)
            two_channels = s;
        else
            one_channel.push_back(s);
    }
    ASSERT_EQ(one_channel.size(), 2u);
    test::set_sink_input_volume(two_channels.id, {PA_VOLUME_NORM / 2, PA_VOLUME_NORM});
    ending.reset();
    const auto left = players(2);
    const bool first_plays_on = std::any_of(
        left.begin(), left.end(), [&](const auto& s) { return s.id == one_channel[0].id; });
    // From here [0] is the player that still runs and [1] the one that ended.
    if (!first_plays_on) std::swap(one_channel[0], one_channel[1]);
    const auto ended = one_channel[1];
    // The ended session stands in the middle, so the stereo volume after it shows that the batch
    // goes on past a missing stream.
    sessions.set_volumes({{one_channel[0], 0.25}, {ended, 0.5}, {two_channels, 0.5}});
    EXPECT_EQ(test::sink_input_volume(one_channel[0].id), std::vector<std::uint32_t>{raw(0.25)});
    const auto channels = test::sink_input_volume(two_channels.id);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[1], raw(0.5));
    EXPECT_NEAR(channels[0], raw(0.25), 1);
}

TEST_F(PulseTest, AVolumeOutsideZeroToOneIsRefused) {
    ChildProcess player(test::tone_player_argv(60));
    const auto found = players(1);
    ASSERT_EQ(found.size(), 1u);
    sessions.set_volume(found[0], 0.5);
    // NaN compares false with everything, so a check written as "below 0 or above 1" would let it
    // through.
    for (const double level : {-0.1, 1.01, std::nan("")}) {
        EXPECT_THROW(sessions.set_volume(found[0], level), std::invalid_argument) << level;
        // A refused level must leave the stream as it was, at 0.5 (32768).
        EXPECT_EQ(test::sink_input_volume(found[0].id), std::vector<std::uint32_t>{raw(0.5)});
    }
}

TEST_F(PulseTest, NoSessionsWhenNothingPlays) {
    // Polled because a stream of an earlier test may take a moment to disappear.
    EXPECT_TRUE(wait_until([&] { return sessions.list().empty(); }));
}

TEST_F(PulseTest, TheMasterLevelSetInDecibelsReadsBack) {
    // The ends and the middle of the volume module's scale, and below it.
    for (const double db : {0.0, -0.1553, -3.0116, -8.4258, -21.8967, -28.1261, -40.0}) {
        endpoint.set_level_db(db);
        // On PipeWire the level shows a moment after the set is acknowledged (see above).
        EXPECT_TRUE(wait_until([&] { return std::abs(endpoint.level_db() - db) < 0.005; }))
            << db << ": read " << endpoint.level_db();
        const auto channels = test::default_sink_volume();
        ASSERT_EQ(channels.size(), 2u);
        // Compared exactly: the endpoint must store the same integer as libpulse's own conversion.
        // The reading above needs a tolerance because volumes are whole steps, about 0.002 dB
        // apart at -40 dB.
        EXPECT_EQ(channels[0], pa_sw_volume_from_dB(db)) << db;
        EXPECT_EQ(channels[1], channels[0]) << db;
    }
}

TEST_F(PulseTest, TheMasterLevelIsTheLoudestChannelAndSettingItKeepsTheBalance) {
    test::set_default_sink_volume({pa_sw_volume_from_dB(-12), pa_sw_volume_from_dB(-6)});
    EXPECT_NEAR(endpoint.level_db(), -6, 0.005);
    // The loudest channel goes from -6 to -10, a change of -4 dB, so the other must go from -12 to
    // -16.
    endpoint.set_level_db(-10);
    const auto channels = test::default_sink_volume();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_NEAR(pa_sw_volume_to_dB(channels[0]), -16, 0.01);
    EXPECT_NEAR(pa_sw_volume_to_dB(channels[1]), -10, 0.01);
}

TEST_F(PulseTest, ASilentSinkReadsMinus200Decibels) {
    test::set_default_sink_volume({PA_VOLUME_MUTED, PA_VOLUME_MUTED});
    // Zero volume is minus infinity in decibels; the endpoint reports a finite floor instead.
    EXPECT_EQ(endpoint.level_db(), -200.0);
    // Two channels at zero have no ratio to keep, so a set that only scaled the old volumes would
    // stay silent.
    endpoint.set_level_db(-8.4258);
    EXPECT_NEAR(endpoint.level_db(), -8.4258, 0.005);
}

TEST_F(PulseTest, TheVolumeModuleReadsBackItsOwnScaleOnTheRealSink) {
    winv::Volume volume(endpoint);
    // Level set -> level read back, as the module's two fitted polynomials give it.
    const std::pair<int, long> rows[] = {{0, 0}, {10, 10}, {50, 50}, {80, 80}, {90, 91}, {100, 99}};
    // The two polynomials are not exact inverses: 90 reads back as 91 and 100 as 99. These are the
    // expected values, not rounding slack.
    for (const auto& [level, read_back] : rows) {
        volume.set_volume(level);
        EXPECT_EQ(volume.get_volume(), read_back) << level;
    }
    // One spoken reply's raise and lower from 50.
    volume.set_volume(50);
    volume.raise_volume(20);
    EXPECT_EQ(volume.get_volume(), 70);
    volume.lower_volume(20);
    EXPECT_EQ(volume.get_volume(), 50);
}

TEST_F(PulseTest, EveryThreadCanUseTheConnectionAtOnce) {
    ChildProcess player(test::tone_player_argv(60));
    const auto found = players(1);
    ASSERT_EQ(found.size(), 1u);
    auto worker = [&](int n) {
        for (int i = 0; i < 40; ++i) {
            // Neighbouring threads are out of step: at i = 0, worker 0 sets 1.0 while worker 1
            // sets 0.1.
            sessions.set_volume(found[0], (i + n) % 2 ? 0.1 : 1.0);
            endpoint.set_level_db(-10.0 - n);
            (void)endpoint.level_db();
            (void)sessions.list();
        }
    };
    std::vector<std::future<void>> workers;
    // The async policy forces real threads; a deferred task would run only at `get`, one after
    // another.
    for (int n = 0; n < 4; ++n) workers.push_back(std::async(std::launch::async, worker, n));
    for (auto& w : workers) {
        ASSERT_EQ(w.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // `get` rethrows what the worker threw, so an error on a thread fails the test here.
        EXPECT_NO_THROW(w.get());
    }
}

TEST_F(PulseTest, AConnectionTheServerEndsIsMadeAgainForTheNextRequest) {
    ChildProcess player(test::tone_player_argv(60));
    const auto found = players(1);
    ASSERT_EQ(found.size(), 1u);
    // Noted before the connection is cut, to compare with at the end.
    const auto first = pulse->generation();
    test::kill_own_clients("Mavu");
    auto calls = std::async(std::launch::async, [&] {
        // The first request after the cut has to reconnect by itself; nothing here asks for it.
        EXPECT_EQ(sessions.list().size(), 1u);
        endpoint.set_level_db(-6);
        EXPECT_NEAR(endpoint.level_db(), -6, 0.005);
        // The same server, the same stream: a session listed before is still the player's.
        sessions.set_volume(found[0], 0.5);
        EXPECT_EQ(test::sink_input_volume(found[0].id), std::vector<std::uint32_t>{raw(0.5)});
    });
    ASSERT_EQ(calls.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    calls.get();
    // A higher generation shows that the calls were served by a new connection, not by one that
    // survived.
    EXPECT_GT(pulse->generation(), first);
}

// A log that keeps its lines.
struct RecordingLog : platform::Logger {
    std::vector<std::string> lines;
    void write(platform::Level level, const std::string& message) override {
        // Level name, one blank, then the message: the tests below compare against this form.
        lines.push_back(std::string(platform::level_name(level)) + " " + message);
    }
};

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // Copied before `setenv`, which may invalidate the pointer from `getenv`. If the variable
        // was not set, `m_old` stays empty and the destructor removes the variable rather than
        // leaving it blank.
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(MakeAudioBackends, ConnectsEveryServiceWhenTheServerAndTheSoundsAreThere) {
    ScopedEnv sounds("MAVU_SOUND_DIR", MAVU_SOURCE_SOUNDS);
    RecordingLog log;
    const auto backends = make_audio_backends(log);
    EXPECT_TRUE(backends.speech);
    EXPECT_TRUE(backends.sessions);
    EXPECT_TRUE(backends.endpoint);
    EXPECT_TRUE(backends.sound);
    // GoogleTest evaluates the streamed message only on failure, so `front()` is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // Stops the test here if there is no endpoint, since the next line dereferences it.
    ASSERT_TRUE(backends.endpoint);
    backends.endpoint->set_level_db(-5);
    EXPECT_NEAR(backends.endpoint->level_db(), -5, 0.005);
}

TEST(MakeAudioBackends, WithoutAServerEveryServiceIsUnavailableWithOneLogLineEach) {
    ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/mavu/native");
    // The sounds are in place, so the alarm player's absence comes from the server alone.
    ScopedEnv sounds("MAVU_SOUND_DIR", MAVU_SOURCE_SOUNDS);
    RecordingLog log;
    const auto backends = make_audio_backends(log);
    EXPECT_FALSE(backends.speech);
    EXPECT_FALSE(backends.sessions);
    EXPECT_FALSE(backends.endpoint);
    EXPECT_FALSE(backends.sound);
    // Must be an ASSERT: the loop below indexes four lines, which are expected in this order.
    ASSERT_EQ(log.lines.size(), 4u);
    const char* services[] = {"Speech output", "Audio sessions", "Master volume", "Alarm sounds"};
    for (std::size_t i = 0; i < 4; ++i) {
        // `rfind` with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(log.lines[i].rfind(std::string("WARNING ") + services[i] + " ", 0), 0u)
            << log.lines[i];
        EXPECT_NE(log.lines[i].find("unavailable"), std::string::npos) << log.lines[i];
    }
}

TEST(MakeAudioBackends, WithoutTheSoundsOnlyTheSoundPlayerIsUnavailable) {
    ScopedEnv sounds("MAVU_SOUND_DIR", "/nonexistent/mavu/sounds");
    RecordingLog log;
    const auto backends = make_audio_backends(log);
    EXPECT_TRUE(backends.speech);
    EXPECT_TRUE(backends.sessions);
    EXPECT_TRUE(backends.endpoint);
    EXPECT_FALSE(backends.sound);
    ASSERT_EQ(log.lines.size(), 1u);
    // The whole line is compared, so it must name both the missing sound and the folder searched.
    EXPECT_EQ(log.lines[0],
              "WARNING Alarm sounds are unavailable: double_beep.wav is not in "
              "/nonexistent/mavu/sounds");
}

}  // namespace
}  // namespace mavu::linux_backend
