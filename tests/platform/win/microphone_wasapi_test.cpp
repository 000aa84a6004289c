// The WASAPI microphone: how its failures read, and a phrase captured for real through wine's
// audio driver from a private PulseAudio daemon (microphone_wasapi_test.sh plays the phrase).

#include "platform/win/microphone_wasapi.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <audioclient.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace mavu::platform::win {
namespace {

TEST(MicrophoneErrors, CarryTheNumbersTheListeningLoopAnswers) {
    const struct {
        HRESULT hr;
        const char* number;
    } cases[] = {
        {E_ACCESSDENIED, "[Errno -9999] Unanticipated host error: the privacy settings block"},
        {E_OUTOFMEMORY, "[Errno -9992]"},
        {HRESULT_FROM_WIN32(ERROR_NOT_FOUND), "[Errno -9996] Invalid input device"},
        {AUDCLNT_E_DEVICE_INVALIDATED, "[Errno -9985] Device unavailable"},
        {AUDCLNT_E_SERVICE_NOT_RUNNING, "[Errno -9985] Device unavailable"},
        {E_FAIL, "[Errno -9999] Unanticipated host error: "},
    };
    for (const auto& c : cases) {
        const std::string text = microphone_error_text(c.hr, "open");
        EXPECT_EQ(text.rfind(c.number, 0), 0u) << text;
        EXPECT_NE(text.find("(WASAPI, open)"), std::string::npos) << text;
    }
}

// Run by microphone_wasapi_test.sh, which names the phrase's length in MAVU_PHRASE_SECONDS and
// plays it into the default source over and over.
TEST(WasapiMicrophone, CapturesThePhraseThatIsPlayed) {
    const char* seconds = std::getenv("MAVU_PHRASE_SECONDS");
    if (!seconds) GTEST_SKIP() << "run by microphone_wasapi_test.sh";
    WasapiMicrophone microphone;
    ASSERT_NO_THROW(microphone.check());
    const auto phrase = microphone.capture();
    const double heard = static_cast<double>(phrase.size()) / microphone.sample_rate();
    const double played = std::atof(seconds);
    // The detector keeps a little before the first word and after the last.
    EXPECT_GT(heard, played * 0.7) << "heard " << heard << " s of " << played << " s";
    EXPECT_LT(heard, played + 2.0) << "heard " << heard << " s of " << played << " s";
}

}  // namespace
}  // namespace mavu::platform::win
