// The transcription client against a stand-in service on loopback, started by the test and
// stopped by its process id.

#include <gtest/gtest.h>

#include <memory>

#include "platform/errors.h"
#include "platform/net/http.h"
#include "platform/net/transcription_http.h"
#include "support/python_server_suite.h"

namespace mavu::platform::net {
namespace {

using mavu::testing::PythonServer;
using mavu::testing::PythonServerSuite;

constexpr const char* k_key = "s3cret-key";

class TranscriptionClient : public PythonServerSuite<TranscriptionClient> {
  public:
    static constexpr const char* k_script = MAVU_TRANSCRIPTION_SERVER;

  protected:
    static std::string transcribe(const std::string& model, const std::string& key = "",
                                  long timeout_ms = 5000) {
        auto limits = TranscriptionConfig::default_limits();
        limits.timeout_ms = timeout_ms;
        TranscriptionHttp client({s_server->base(), model, key, limits});
        return client.transcribe({100, -200, 300, 0}, 16000);
    }
    // The last request's headers as the service received them.
    static nlohmann::json last_headers() {
        HttpRequest r;
        r.url = s_server->base() + "/last";
        return parse_json(http_request(r).body);
    }
};

TEST_F(TranscriptionClient, UploadsTheSamplesAsAWavFileAndReturnsTheText) {
    EXPECT_EQ(transcribe("whisper-1"),
              "whisper-1 phrase.wav audio/wav 4 samples at 16000 Hz, 1 channel, 16 bits, format "
              "1, first (100, -200, 300)");
    EXPECT_FALSE(last_headers().contains("Authorization"));
}

TEST_F(TranscriptionClient, SendsTheKeyAsABearerHeaderOnly) {
    EXPECT_NE(transcribe("whisper-1", k_key).find("4 samples"), std::string::npos);
    EXPECT_EQ(last_headers().value("Authorization", ""), std::string("Bearer ") + k_key);
    try {
        transcribe("whisper-1", "wrong-key");
        ADD_FAILURE() << "a refused key passed";
    } catch (const RequestFailed& e) {
        EXPECT_STREQ(e.what(), "transcription: HTTP 401: Incorrect API key");
    }
}

// The service's own text is quoted, a key it repeats too: the log and the window mask the kept
// secrets, the listening loop's tests show that.
TEST_F(TranscriptionClient, AnErrorStatusFailsTheRequestWithTheServicesText) {
    try {
        transcribe("fail", k_key);
        ADD_FAILURE() << "an error status passed";
    } catch (const RequestFailed& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("transcription: HTTP 500: broken, Bearer ") + k_key);
    }
}

// A 307 would carry the phrase, and with it the request that holds the key, to another host.
TEST_F(TranscriptionClient, WithAKeyNoRedirectLeadsToAnotherHost) {
    const PythonServer other(MAVU_TRANSCRIPTION_SERVER, {"30"});
    ASSERT_FALSE(other.base().empty());
    const auto last_at_other = [&] {
        HttpRequest r;
        r.url = other.base() + "/last";
        return parse_json(http_request(r).body);
    };
    const std::string elsewhere = "moved " + other.base() + "/again/v1/audio/transcriptions";
    try {
        transcribe(elsewhere, k_key);
        ADD_FAILURE() << "the redirect was followed";
    } catch (const RequestFailed& e) {
        EXPECT_STREQ(e.what(),
                     "transcription: a redirect led a request with a key to another host");
    }
    EXPECT_EQ(last_at_other(), nlohmann::json::object()) << "the other host got a request";
    // Within the service's own origin the redirect works, key and all.
    EXPECT_NE(transcribe("moved /again/v1/audio/transcriptions", k_key).find("4 samples"),
              std::string::npos);
    EXPECT_EQ(last_headers().value("Authorization", ""), std::string("Bearer ") + k_key);
    // Without a key the phrase may follow the service where it moved.
    EXPECT_NE(transcribe(elsewhere).find("4 samples"), std::string::npos);
    EXPECT_TRUE(last_at_other().contains("Content-Type"));
}

TEST_F(TranscriptionClient, FailuresBecomeTheListeningLoopsKinds) {
    EXPECT_THROW(transcribe("slow", "", 1000), ConnectionTimedOut);
    EXPECT_THROW(transcribe("reset"), ConnectionReset);
    EXPECT_THROW(transcribe("garbage"), RequestFailed);
    EXPECT_THROW(transcribe("silent"), SpeechNotRecognised);
    TranscriptionHttp closed({"http://127.0.0.1:1", "whisper-1", "", {}});
    EXPECT_THROW(closed.transcribe({1, 2}, 16000), RequestFailed);
}

TEST(TranscriptionReply, TextOrRequestFailed) {
    EXPECT_EQ(parse_transcription_reply(R"({"text": "what time is it"})"), "what time is it");
    EXPECT_THROW(parse_transcription_reply(R"({"txt": "x"})"), RequestFailed);
    EXPECT_THROW(parse_transcription_reply(R"(["text"])"), RequestFailed);
    EXPECT_THROW(parse_transcription_reply(std::string(100, '[')), RequestFailed);
}

TEST(WavFile, HeaderAndLittleEndianSamples) {
    const auto wav = wav_file({1, -1}, 16000);
    ASSERT_EQ(wav.size(), 48u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(wav.substr(44), std::string("\x01\x00\xff\xff", 4));
    EXPECT_EQ(static_cast<unsigned char>(wav[4]), 40u);  // the RIFF size: 36 + 4 bytes of data
}

}  // namespace
}  // namespace mavu::platform::net
