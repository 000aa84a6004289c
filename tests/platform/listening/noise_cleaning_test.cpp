#include "platform/listening/noise_cleaning.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/listening/voice_activity.h"
#include "recorded_stream.h"

namespace mavu::platform::listening {
namespace {

TEST(NoiseCleaning, ReadsItsParts) {
    struct Case {
        const char* text;
        bool high_pass;
        int suppression;
        bool gain;
    };
    const Case cases[] = {
        {"none", false, 0, false},     {"", false, 0, false},     {"ns2", false, 2, false},
        {"hp,ns4,agc", true, 4, true}, {"agc,hp", true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto cleaning = NoiseCleaning::parse(c.text);
        EXPECT_EQ(cleaning.high_pass, c.high_pass);
        EXPECT_EQ(cleaning.suppression, c.suppression);
        EXPECT_EQ(cleaning.gain, c.gain);
    }
    for (const char* bad : {"ns5", "ns", "hp,loud", "ns22"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(NoiseCleaning::parse(bad), std::invalid_argument);
    }
}

// Steady noise before and around a louder sound: suppression takes the noise down and leaves
// the sound about as loud; asking for nothing changes nothing.
TEST(NoiseCleaning, SuppressionTakesOutSteadyNoise) {
    if (!noise_cleaning_built()) GTEST_SKIP() << "built without webrtc-audio-processing";
    const auto noise = test::signal({{3.0, -40}});
    auto heard = noise;
    // A tone at -20 dBFS from 1.5 s to 2.5 s over the noise.
    for (std::size_t i = 24000; i < 40000; ++i)
        heard[i] = static_cast<std::int16_t>(heard[i] + 3277 * ((i / 20) % 2 ? 1 : -1));
    EXPECT_EQ(cleaned(heard, {}), heard);
    const auto out = cleaned(heard, NoiseCleaning::parse("ns3"));
    ASSERT_EQ(out.size(), heard.size());
    const auto level = [](const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
        return VoiceActivityDetector::level_dbfs(std::span(s).subspan(from, to - from));
    };
    EXPECT_LT(level(out, 16000, 24000), level(heard, 16000, 24000) - 10.0);
    EXPECT_NEAR(level(out, 26000, 40000), level(heard, 26000, 40000), 3.0);
}

}  // namespace
}  // namespace mavu::platform::listening
