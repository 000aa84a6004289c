// The online recogniser on a microphone of the test's own and the stand-in transcription
// service on loopback, started by the test and stopped by its process id.

#include "platform/listening/recogniser_online.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_microphone.h"
#include "platform/errors.h"
#include "support/python_server_suite.h"

namespace mavu::platform::listening {
namespace {

using mavu::testing::PythonServerSuite;

constexpr const char* k_no_microphone = "[Errno -9996] Invalid input device: no microphone";

class OnlineRecogniserTest : public PythonServerSuite<OnlineRecogniserTest> {
  public:
    static constexpr const char* k_script = MAVU_TRANSCRIPTION_SERVER;

  protected:
    static net::TranscriptionConfig service() {
        return {s_server->base(), "whisper-1", "", net::TranscriptionConfig::default_limits()};
    }
};

// What the microphone captured reaches the service as it was, at the microphone's rate; the
// stand-in answers with what it received.
TEST_F(OnlineRecogniserTest, ThePhraseHeardGoesToTheService) {
    int checks = 0;
    auto microphone = std::make_unique<test::FakeMicrophone>(&checks);
    microphone->phrases.push_back({100, -200, 300, 0, 5});
    const auto recogniser = make_online_recogniser(std::move(microphone), service());
    EXPECT_EQ(checks, 1);
    const auto phrase = recogniser->listen();
    EXPECT_EQ(phrase.sample_rate, 16000u);
    EXPECT_EQ(recogniser->recognise(phrase, "en-US"),
              "whisper-1 phrase.wav audio/wav 5 samples at 16000 Hz, 1 channel, 16 bits, format "
              "1, first (100, -200, 300)");
    EXPECT_THROW(recogniser->listen(), ListenerClosed);
}

// Typed text needs no service; audio does, and nothing listens at the address given.
TEST(OnlineRecogniser, APhraseWithTextKeepsIt) {
    int checks = 0;
    OnlineRecogniser recogniser(std::make_unique<test::FakeMicrophone>(&checks),
                                {"http://127.0.0.1:9", "whisper-1", "", {}});
    Phrase typed;
    typed.text = "what is your name";
    EXPECT_EQ(recogniser.recognise(typed, "en-US"), "what is your name");
    EXPECT_THROW(recogniser.recognise(Phrase{{1, 2, 3}, 16000, {}}, "en-US"), std::exception);
}

// The assistant says at its start that it cannot hear, not at the first listen.
TEST(OnlineRecogniser, AMicrophoneThatCannotBeOpenedFailsAtTheStart) {
    int checks = 0;
    try {
        make_online_recogniser(std::make_unique<test::FakeMicrophone>(&checks, k_no_microphone),
                               {"http://127.0.0.1:9", "whisper-1", "", {}});
        FAIL() << "a recogniser without a microphone was made";
    } catch (const OsError& e) {
        EXPECT_EQ(std::string(e.what()), k_no_microphone);
    }
    EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace mavu::platform::listening
