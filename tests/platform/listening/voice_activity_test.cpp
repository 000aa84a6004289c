#include "platform/listening/voice_activity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/listening/phrase_capture.h"
#include "recorded_stream.h"

namespace mavu::platform::listening {
namespace {

using test::k_rate;
using test::RecordedStream;
using test::Segment;
using test::signal;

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

// Speech from the very first frame: the speaker began as the stream opened. The room's floor
// known from before (-60 dBFS) tells it from the room; without one the first frame is taken for
// the room and the phrase is lost.
TEST(VoiceActivity, AKnownFloorHearsSpeechThatBeginsWithTheStream) {
    struct FloorCase {
        const char* name;
        std::optional<double> floor_dbfs;
        std::vector<Segment> segments;
        bool done;
        double phrase_seconds;
    };
    const std::vector<FloorCase> cases = {
        {"floor known, quiet room", -60.0, {{1.0, -20}, {2.0, -60}}, true, 1.0 + 0.7},
        {"floor known, noisy room", -40.0, {{1.0, -20}, {2.0, -40}}, true, 1.0 + 0.7},
        {"floor known, speech after a pause",
         -60.0,
         {{1.0, -60}, {1.0, -20}, {2.0, -60}},
         true,
         0.34 + 1.0 + 0.7},
        {"floor unknown", std::nullopt, {{1.0, -20}, {2.0, -60}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceActivityDetector detector({}, c.floor_dbfs);
        detector.feed(signal(c.segments));
        ASSERT_EQ(detector.state() == VoiceActivityDetector::State::Done, c.done);
        if (c.done) {
            EXPECT_NEAR(static_cast<double>(detector.phrase().size()) / k_rate, c.phrase_seconds,
                        0.1);
        }
    }
}

TEST(VoiceActivity, TheRoomsFloorIsTheMedianLevelOfItsFrames) {
    struct FloorCase {
        const char* name;
        std::vector<Segment> segments;
        std::optional<double> floor_dbfs;
    };
    const std::vector<FloorCase> cases = {
        {"quiet room", {{0.3, -60}}, -60.0},
        {"noisy room", {{0.3, -40}}, -40.0},
        {"digital silence", {{0.3, -120}}, -120.0},
        {"a knock does not lift it", {{0.1, -60}, {0.06, -10}, {0.14, -60}}, -60.0},
        {"a word at the end does not lift it", {{0.2, -60}, {0.1, -20}}, -60.0},
        {"less than a frame", {{0.01, -60}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto floor = measured_noise_floor(signal(c.segments));
        ASSERT_EQ(floor.has_value(), c.floor_dbfs.has_value());
        if (floor) {
            EXPECT_NEAR(*floor, *c.floor_dbfs, 1.0);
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

// Where the detector, fed one sample at a time from `from` on, ends the phrase.
std::size_t phrase_end(const std::vector<std::int16_t>& samples, std::size_t from) {
    VoiceActivityDetector detector;
    for (std::size_t i = from; i < samples.size(); ++i)
        if (detector.feed({&samples[i], 1}) == VoiceActivityDetector::State::Done) return i + 1;
    return samples.size() + 1;
}

// Each capture takes one phrase and stops reading in the chunk where the phrase ends, so two
// phrases with a pause between them are two captures from the same stream.
TEST(PhraseCapture, EachCaptureTakesOnePhraseAndReadsNoFurther) {
    const auto samples = signal({{1.0, -60}, {1.0, -20}, {2.0, -60}, {1.5, -20}, {2.0, -60}});
    RecordedStream stream(samples);
    const auto first = capture_phrase(stream, {});
    EXPECT_NEAR(static_cast<double>(first.size()) / k_rate, 0.34 + 1.0 + 0.7, 0.1);
    const auto end = phrase_end(samples, 0);
    EXPECT_LE(end, stream.position());
    EXPECT_GT(end, stream.position() - stream.last_chunk());
    const auto second = capture_phrase(stream, {});
    EXPECT_NEAR(static_cast<double>(second.size()) / k_rate, 0.34 + 1.5 + 0.7, 0.1);
}

TEST(PhraseCapture, TheDetectorSettingsApply) {
    RecordedStream stream(signal({{1.0, -60}, {6.0, -20}, {2.0, -60}}));
    VoiceActivitySettings settings;
    settings.max_phrase_seconds = 3.0;
    EXPECT_NEAR(static_cast<double>(capture_phrase(stream, settings).size()) / k_rate, 3.0, 0.01);
}

// The floor measured at the check serves the first listen, and each listen leaves the room's
// floor for the next one; a phrase cut at its longest length leaves none (no pause has shown the
// room since it began).
TEST(PhraseCapture, TheRoomsFloorIsKeptFromListenToListen) {
    RecordedStream stream(signal({{0.3, -45},  // heard by the check
                                  {1.0, -20},  // said as the first listen opens
                                  {2.0, -45},  // the first listen ends in this pause
                                  {9.0, -20},
                                  {1.0, -45}}));
    auto floor = measure_noise_floor(stream, {}, 0.3);
    ASSERT_TRUE(floor.has_value());
    EXPECT_NEAR(*floor, -45.0, 1.0);
    // Read no further than the chunk that completed the 0.3 s.
    EXPECT_LT(stream.position() - stream.last_chunk(), static_cast<std::size_t>(0.3 * k_rate));

    const auto first = capture_phrase(stream, {}, floor);
    EXPECT_GT(static_cast<double>(first.size()) / k_rate, 0.9 + 0.7);
    ASSERT_TRUE(floor.has_value());
    EXPECT_NEAR(*floor, -45.0, 1.5);

    const auto second = capture_phrase(stream, {}, floor);
    EXPECT_NEAR(static_cast<double>(second.size()) / k_rate, 8.0, 0.01);
    EXPECT_FALSE(floor.has_value());
}

// A stream that fails after a while, the way the system's microphone fails.
class FailingStream final : public FrameSource {
  public:
    explicit FailingStream(std::function<void()> fail) : m_fail(std::move(fail)) {}
    std::span<const std::int16_t> read() override {
        if (++m_reads > 10) m_fail();
        return m_quiet;
    }

  private:
    std::function<void()> m_fail;
    int m_reads = 0;
    std::array<std::int16_t, 320> m_quiet{};
};

TEST(PhraseCapture, TheStreamsErrorsPassAndALackOfMemoryIsTheLoopsNumber) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"the microphone went away",
         [] { throw OsError("[Errno -9985] Device unavailable: the microphone went away"); },
         "[Errno -9985] Device unavailable: the microphone went away"},
        {"out of memory", [] { throw std::bad_alloc(); },
         "[Errno -9992] Insufficient memory while recording"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingStream stream(c.fail);
        try {
            capture_phrase(stream, {});
            ADD_FAILURE() << "the capture went on";
        } catch (const OsError& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

}  // namespace
}  // namespace mavu::platform::listening
