#include "platform/listening/echo_canceller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "platform/listening/played_audio.h"
#include "platform/listening/voice_activity.h"
#include "recorded_stream.h"

namespace mavu::platform::listening {
namespace {

using test::k_rate;
using test::RecordedStream;
using test::signal;

constexpr std::int64_t k_at = 1'000'000;

std::vector<std::int16_t> copied(const PlayedAudio& played, std::int64_t at, std::size_t n) {
    std::vector<std::int16_t> out(n);
    played.copy(at, out);
    return out;
}

// One stream's samples, at its rate and channels, land on the timeline at 16 kHz mono, one
// call after another, and streams that play at once are added.
TEST(PlayedAudio, StreamsLandOnTheTimelineAt16kHzMono) {
    PlayedAudio played;
    const auto start = std::chrono::steady_clock::time_point(std::chrono::seconds(1000));
    const auto at = PlayedAudio::sample_index(start);
    EXPECT_EQ(at, 1000 * 16000);

    // 22.05 kHz stereo, a constant 1000 on the left and 3000 on the right, in two calls: 0.1 s
    // each, the second guessed 20 ms late (it follows on all the same).
    PlaybackTap speech(played, 22050, 2);
    std::vector<std::int16_t> stereo(2205 * 2);
    for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = i % 2 ? 3000 : 1000;
    speech.played(stereo, start);
    speech.played(stereo, start + std::chrono::milliseconds(120));
    const auto heard = copied(played, at - 10, 3220);
    EXPECT_EQ(heard[9], 0);
    for (std::size_t i = 11; i < 3205; ++i) ASSERT_NEAR(heard[i], 2000, 1) << i;
    EXPECT_EQ(heard[3215], 0);

    // A second stream at 16 kHz over the first: added, and clamped where it would overflow.
    PlaybackTap alarm(played, 16000, 1);
    alarm.played(std::vector<std::int16_t>(100, 32000), start);
    EXPECT_EQ(copied(played, at + 1, 1)[0], 32767);
    EXPECT_EQ(copied(played, at + 100, 1)[0], 2000);

    EXPECT_TRUE(played.heard_between(at - 100, at + 1));
    EXPECT_TRUE(played.heard_between(at + 3000, at + 4000));
    EXPECT_FALSE(played.heard_between(at + 3300, at + 4000));
    EXPECT_FALSE(played.heard_between(at - 1000, at));

    // Gone quiet for a second, the stream is placed where its next samples are guessed.
    speech.played(stereo, start + std::chrono::seconds(2));
    EXPECT_NEAR(copied(played, at + 32000 + 100, 1)[0], 2000, 1);
    EXPECT_EQ(copied(played, at + 16000, 1)[0], 0);
}

TEST(PlayedAudio, OnlyTheLastSecondsAreKept) {
    PlayedAudio played;
    played.add(k_at, std::vector<std::int16_t>(100, 500));
    EXPECT_EQ(copied(played, k_at, 1)[0], 500);
    played.add(k_at + PlayedAudio::k_rate * PlayedAudio::k_kept_seconds + 50,
               std::vector<std::int16_t>(10, 7));
    // Older than the ring: silence, not what a later sample wrote over it.
    EXPECT_EQ(copied(played, k_at, 1)[0], 0);
    EXPECT_EQ(copied(played, k_at + 50, 60)[50], 0);
}

// While the assistant's own sound is heard no phrase begins and the room's floor stays; a
// phrase begun before it goes on through it.
TEST(VoiceActivity, TheAssistantsOwnSoundBeginsNoPhrase) {
    using Heard = VoiceActivityDetector::Heard;
    VoiceActivityDetector held({}, -60.0);
    held.feed(signal({{2.0, -20}}), Heard::AssistantToo);
    EXPECT_EQ(held.state(), VoiceActivityDetector::State::Waiting);
    EXPECT_DOUBLE_EQ(held.noise_floor_dbfs(), -60.0);
    held.feed(signal({{0.5, -60}, {1.0, -20}, {1.0, -60}}));
    EXPECT_EQ(held.state(), VoiceActivityDetector::State::Done);
    EXPECT_NEAR(static_cast<double>(held.phrase().size()) / k_rate, 0.34 + 1.0 + 0.7, 0.1);

    VoiceActivityDetector begun({}, -60.0);
    begun.feed(signal({{0.5, -20}}));
    begun.feed(signal({{1.0, -20}}), Heard::AssistantToo);
    begun.feed(signal({{1.0, -60}}));
    EXPECT_EQ(begun.state(), VoiceActivityDetector::State::Done);
    // Begun with the stream: no pre-roll.
    EXPECT_NEAR(static_cast<double>(begun.phrase().size()) / k_rate, 1.5 + 0.7, 0.1);
}

// A capture over a stream whose first two seconds are the assistant's own loud sound (played
// from the moment the stream opens, as far as the timeline tells) and then a phrase of a second.
TEST(EchoCancellingSource, OnlyHoldingBackKeepsTheAssistantsSoundFromBeingAPhrase) {
    struct Case {
        OwnSound mode;
        double phrase_seconds;
    };
    // A phrase begun with the stream has no pre-roll.
    const Case cases[] = {
        {OwnSound::Heard, 2.0 + 0.7},
        // No canceller here: nothing is taken out.
        {OwnSound::Cancelled, 2.0 + 0.7},
        {OwnSound::CancelledAndHeld, 0.34 + 1.0 + 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PlayedAudio played;
        const auto now = PlayedAudio::sample_index(std::chrono::steady_clock::now());
        played.add(now - k_rate / 10, signal({{2.1, -20}}));
        RecordedStream room(signal({{2.0, -20}, {1.0, -60}, {1.0, -20}, {2.0, -60}}));
        EchoCancellingSource heard(room, played, nullptr, c.mode, 0);
        std::optional<double> floor = -60.0;
        const auto phrase = capture_phrase(heard, {}, floor);
        EXPECT_NEAR(static_cast<double>(phrase.size()) / k_rate, c.phrase_seconds, 0.12);
    }
}

double level_dbfs(std::span<const std::int16_t> samples) {
    return VoiceActivityDetector::level_dbfs(samples);
}

// The canceller takes out most of a sound that comes back from the room 30 ms late, half as
// loud and with a short reverberation, over the room's own quiet noise, once it has heard it
// for a while.
TEST(EchoCanceller, TakesOutWhatTheRoomHandsBack) {
    auto canceller = make_echo_canceller();
    if (!canceller) GTEST_SKIP() << "built without an echo canceller";
    // Speech-like: noise whose loudness comes and goes four times a second.
    auto played = signal({{6.0, -15}});
    for (std::size_t i = 0; i < played.size(); ++i)
        played[i] = static_cast<std::int16_t>(
            played[i] *
            (0.55 + 0.45 * std::sin(2 * std::numbers::pi * 4.0 * static_cast<double>(i) / k_rate)));
    const auto room = signal({{6.0, -65}});
    std::vector<std::int16_t> echo(played.size());
    const std::size_t delay = k_rate * 30 / 1000;
    for (std::size_t i = delay; i < played.size(); ++i) {
        double value = 0.5 * played[i - delay] + room[(i * 7) % room.size()];
        for (std::size_t tap = 1; tap <= 4 && i >= delay + tap * 80; ++tap)
            value += 0.5 * std::pow(0.4, static_cast<double>(tap)) * played[i - delay - tap * 80];
        echo[i] = static_cast<std::int16_t>(std::clamp(value, -32767.0, 32767.0));
    }
    auto cleaned = echo;
    for (std::size_t at = 0; at + EchoCanceller::k_frame <= cleaned.size();
         at += EchoCanceller::k_frame)
        canceller->cancel(std::span(cleaned).subspan(at, EchoCanceller::k_frame),
                          std::span(played).subspan(at, EchoCanceller::k_frame), 0);
    const auto last = [](const std::vector<std::int16_t>& s) {
        return std::span(s).subspan(s.size() - 3 * k_rate);
    };
    const double before = level_dbfs(last(echo));
    const double after = level_dbfs(last(cleaned));
    std::printf("echo %.1f dBFS, after the canceller %.1f dBFS\n", before, after);
    EXPECT_LT(after, before - 20.0);
}

}  // namespace
}  // namespace mavu::platform::listening
