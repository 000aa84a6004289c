#include "platform/linux/voice_activity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace mavu::linux_backend {
namespace {

constexpr unsigned k_rate = 16000;

// A stretch of the test signal: noise of the given level (dBFS; below -100 is digital silence).
struct Segment {
    double seconds;
    double dbfs;
};

std::vector<std::int16_t> signal(const std::vector<Segment>& segments) {
    std::mt19937 rng(7);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<std::int16_t> out;
    for (const auto& s : segments) {
        const double amplitude = s.dbfs < -100 ? 0.0 : 32768.0 * std::pow(10.0, s.dbfs / 20.0);
        const auto n = static_cast<std::size_t>(s.seconds * k_rate);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(
                static_cast<std::int16_t>(std::clamp(amplitude * gauss(rng), -32767.0, 32767.0)));
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<Segment> segments;
    bool done;
    // Expected phrase length in seconds (tolerance 0.1 s) when done: the pre-roll reaches
    // 0.34 s back from the onset, which is three frames into the speech.
    double phrase_seconds;
};

// Speech at -20 dBFS, a quiet room at -60, a noisy room at -40, digital silence at -120.
const std::vector<Case> k_cases = {
    {"phrase in a quiet room: pre-roll, speech, pause",
     {{1.0, -60}, {1.0, -20}, {2.0, -60}},
     true,
     0.34 + 1.0 + 0.7},
    {"phrase in digital silence", {{1.0, -120}, {1.5, -20}, {2.0, -120}}, true, 0.34 + 1.5 + 0.7},
    {"phrase over steady room noise", {{2.0, -40}, {1.0, -20}, {2.0, -40}}, true, 0.34 + 1.0 + 0.7},
    {"a short pause inside the phrase does not end it",
     {{1.0, -60}, {0.8, -20}, {0.3, -60}, {0.8, -20}, {2.0, -60}},
     true,
     0.34 + 1.9 + 0.7},
    {"a long speaker is cut at eight seconds", {{1.0, -60}, {12.0, -20}}, true, 8.0},
    {"a click is no phrase; the speech after it is",
     {{1.0, -60}, {0.06, -10}, {1.5, -60}, {1.0, -20}, {2.0, -60}},
     true,
     0.34 + 1.0 + 0.7},
    {"room noise alone never starts a phrase", {{10.0, -45}}, false, 0},
    {"speech that has not ended yet", {{1.0, -60}, {3.0, -20}}, false, 0},
};

TEST(VoiceActivity, EndsPhrasesOnlyWhereTheSpeakerStops) {
    for (const auto& c : k_cases) {
        SCOPED_TRACE(c.name);
        VoiceActivityDetector detector;
        const auto samples = signal(c.segments);
        // Fed in uneven chunks, as a sound server hands audio over.
        std::size_t at = 0;
        for (std::size_t chunk = 137; at < samples.size(); chunk = chunk * 7 % 911 + 50) {
            const auto n = std::min(chunk, samples.size() - at);
            detector.feed({samples.data() + at, n});
            at += n;
        }
        ASSERT_EQ(detector.state() == VoiceActivityDetector::State::Done, c.done);
        if (c.done) {
            EXPECT_NEAR(static_cast<double>(detector.phrase().size()) / k_rate, c.phrase_seconds,
                        0.1);
        }
    }
}

TEST(VoiceActivity, PreRollKeepsTheSoundBeforeTheOnset) {
    VoiceActivityDetector detector;
    auto samples = signal({{1.0, -60}, {0.02, -35}, {1.0, -20}, {2.0, -60}});
    detector.feed(samples);
    ASSERT_EQ(detector.state(), VoiceActivityDetector::State::Done);
    const auto& phrase = detector.phrase();
    // The quiet first syllable (-35 dBFS) lies inside the pre-roll, about a third of a second
    // into the phrase, and is kept whole.
    std::size_t first_loud = 0;
    while (first_loud < phrase.size() && std::abs(phrase[first_loud]) < 200) ++first_loud;
    EXPECT_GE(first_loud, static_cast<std::size_t>(0.25 * k_rate));
    EXPECT_LE(first_loud, static_cast<std::size_t>(0.45 * k_rate));
}

TEST(VoiceActivity, SamplesAfterTheEndAreNotTaken) {
    VoiceActivityDetector detector;
    detector.feed(signal({{1.0, -60}, {1.0, -20}, {1.0, -60}}));
    ASSERT_EQ(detector.state(), VoiceActivityDetector::State::Done);
    const auto size = detector.phrase().size();
    detector.feed(signal({{1.0, -20}}));
    EXPECT_EQ(detector.phrase().size(), size);
}

}  // namespace
}  // namespace mavu::linux_backend
