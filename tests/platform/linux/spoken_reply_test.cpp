// One spoken reply on the real backends: the core's speech output over espeak-ng and a real
// PulseAudio daemon (run through scripts/with_pulseaudio.sh), with a second program playing.

#include <gtest/gtest.h>
#include <pulse/volume.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "core/speech.h"
#include "platform/clock_std.h"
#include "platform/linux/audio.h"
#include "pulse_test_support.h"
#include "winv/winv.h"

namespace mavu::linux_backend {
namespace {

struct NoLog : platform::Logger {
    void write(platform::Level, const std::string&) override {}
};

TEST(SpokenReply, DucksASecondProgramAndRaisesTheMasterVolumeWhileSpeaking) {
    test::set_default_sink("mavu_speakers");
    test::ChildProcess player(test::tone_player_argv(60));
    NoLog log;
    const auto backends = make_audio_backends(log);
    ASSERT_TRUE(backends.speech && backends.sessions && backends.endpoint);

    const auto shown = test::sessions_once_listed(*backends.sessions, "pulse_tone_player");
    ASSERT_TRUE(shown);
    const auto& listed = *shown;
    const auto other = *std::find_if(listed.begin(), listed.end(),
                                     [](const auto& s) { return s.name == "pulse_tone_player"; });

    platform::StdClock clock;
    auto os = test::audio_platform(backends, clock, log);
    winv::Volume volume(*backends.endpoint);
    volume.set_volume(50);
    Speech speech(os, volume, listed);
    speech.configure();

    std::atomic<bool> done = false;
    std::uint32_t quietest = PA_VOLUME_NORM;
    long loudest_master = 0;
    std::thread watch([&] {
        while (!done) {
            const auto v = test::sink_input_volume(other.id);
            if (!v.empty()) quietest = std::min(quietest, v.front());
            loudest_master = std::max(loudest_master, volume.get_volume());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    speech.mavu_say("Hello there, the other program is quiet while I speak");
    done = true;
    watch.join();

    // Ducked to 0.1 while speaking, back at full volume after the ramp.
    EXPECT_EQ(quietest, static_cast<std::uint32_t>(std::lround(0.1 * PA_VOLUME_NORM)));
    EXPECT_EQ(test::sink_input_volume(other.id), std::vector<std::uint32_t>{PA_VOLUME_NORM});
    // The master volume went up 20 points for the speech and came back.
    EXPECT_EQ(loudest_master, 70);
    EXPECT_EQ(volume.get_volume(), 50);
}

}  // namespace
}  // namespace mavu::linux_backend
