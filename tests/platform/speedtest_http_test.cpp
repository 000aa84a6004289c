// The speed-test client against a loopback stand-in started here.

#include "platform/net/speedtest_http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/net/http.h"
#include "support/python_server.h"

namespace mavu::platform::net {
namespace {

using Clock = std::chrono::steady_clock;

std::string fetch(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return http_request(r).body;
}

class SpeedServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_server = std::make_unique<testing::PythonServer>(MAVU_SPEED_SERVER,
                                                           std::vector<std::string>{"120"});
    }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override {
        if (s_server->base().empty()) GTEST_SKIP() << "no stand-in server";
        fetch(base() + "/reset");
    }

    static std::string base() { return s_server->base(); }

    static SpeedTestConfig config(const std::string& kind, double seconds = 1.5) {
        SpeedTestConfig c;
        c.server = base() + "/" + kind;
        c.streams = 3;
        c.seconds = seconds;
        c.download_chunk_mib = 8;
        c.upload_chunk_bytes = 1024 * 1024;
        c.connect_timeout_ms = 2000;
        c.stall_ms = 1000;
        return c;
    }

    // The server's own figure: bytes over the time from its first byte to its last.
    static double server_rate(const char* direction) {
        const auto stats = nlohmann::json::parse(fetch(base() + "/stats"));
        const double bytes = stats[std::string(direction) + "_bytes"].get<double>();
        const double seconds = stats[std::string(direction) + "_seconds"].get<double>();
        return seconds > 0 ? bytes * 8 / seconds : 0;
    }

    static SpeedTestFailure failure_of(const std::function<void()>& measure) {
        try {
            measure();
        } catch (const SpeedTestError& e) {
            return e.kind();
        }
        ADD_FAILURE() << "the measurement did not fail";
        return SpeedTestFailure::Other;
    }

    static inline std::unique_ptr<testing::PythonServer> s_server;
};

TEST_F(SpeedServer, DownloadRateIsWhatTheServerSent) {
    SpeedTestHttp client(config("ok"));
    const auto start = Clock::now();
    const double rate = client.download();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GT(rate, 0);
    EXPECT_NEAR(rate / server_rate("down"), 1.0, 0.1);
    EXPECT_GE(took, 1.4);  // the configured 1.5 s, less the clocks' rounding
    EXPECT_LT(took, 3.0);  // a fixed duration, not the whole of every chunk
}

TEST_F(SpeedServer, UploadRateIsWhatTheServerReceived) {
    SpeedTestHttp client(config("ok"));
    const double rate = client.upload();
    EXPECT_GT(rate, 0);
    EXPECT_NEAR(rate / server_rate("up"), 1.0, 0.1);
}

TEST_F(SpeedServer, PingTakesOneRoundTrip) {
    SpeedTestHttp client(config("ok"));
    const double ms = client.ping_ms();
    EXPECT_GT(ms, 0);
    EXPECT_LT(ms, 2000);
}

TEST_F(SpeedServer, FailuresAreTold) {
    const auto stall_start = Clock::now();
    EXPECT_EQ(failure_of([] { SpeedTestHttp(config("stall", 10)).download(); }),
              SpeedTestFailure::Stall);
    // The stall limit ends it long before the measurement's 10 s.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stall_start).count(), 5.0);
    EXPECT_EQ(failure_of([] { SpeedTestHttp(config("error")).download(); }),
              SpeedTestFailure::ServerError);
    EXPECT_EQ(failure_of([] { SpeedTestHttp(config("error")).upload(); }),
              SpeedTestFailure::ServerError);
    EXPECT_EQ(failure_of([] { SpeedTestHttp(config("drop")).download(); }),
              SpeedTestFailure::Dropped);
}

// A server that answers at once with nothing, too little or somewhere else once had each stream
// ask again without pause: 5 352 requests in one measurement. The first such answer ends it.
TEST_F(SpeedServer, AnEmptyShortOrRedirectedAnswerFailsAtOnce) {
    const struct {
        const char* kind;
        bool down;
    } cases[] = {
        {"empty", true},
        {"short", true},
        {"redirect", true},
        {"redirect", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.down ? " download" : " upload"));
        fetch(base() + "/reset");
        const auto measure = [&] {
            SpeedTestHttp client(config(c.kind));
            c.down ? client.download() : client.upload();
        };
        EXPECT_EQ(failure_of(measure), SpeedTestFailure::ServerError);
        const auto stats = nlohmann::json::parse(fetch(base() + "/stats"));
        const int requests = stats["requests"].value(c.kind, 0);
        // One request a stream at most: the streams start together.
        EXPECT_GE(requests, 1);
        EXPECT_LE(requests, config(c.kind).streams);
        // Nothing was fetched from where the redirect pointed.
        EXPECT_EQ(stats["requests"].value("ok", 0), 0);
    }
}

TEST(FinishedRequestFault, OnlyAWholeSuccessfulAnswerCounts) {
    const struct {
        FinishedRequest request;
        const char* fault;  // "" when the stream may ask again
    } cases[] = {
        {{200, 1024, 1024}, ""},
        {{206, 1024, 1024}, ""},
        {{200, 0, 1024}, "the server answered nothing"},
        {{200, 10, 1024}, "the server answered after 10 bytes of 1024"},
        {{204, 0, 0}, "the server answered nothing"},
        {{301, 0, 1024}, "the server answered 301 (a redirect)"},
        {{307, 1024, 1024}, "the server answered 307 (a redirect)"},
        {{404, 1024, 1024}, "the server answered 404"},
        {{100, 1024, 1024}, "the server answered 100"},
        {{0, 1024, 1024}, "the server answered 0"},
    };
    for (const auto& c : cases) {
        const auto fault = finished_request_fault(c.request);
        SCOPED_TRACE(c.request.status);
        EXPECT_EQ(fault ? std::string(fault->what()) : "", c.fault);
        if (fault) {
            EXPECT_EQ(fault->kind(), SpeedTestFailure::ServerError);
        }
    }
}

TEST(SpeedTestWithoutServer, ConnectionRefusedIsAConnectFailure) {
    // Port 1 on loopback: nothing listens there on a test machine.
    SpeedTestConfig c;
    c.server = "http://127.0.0.1:1";
    c.seconds = 1;
    try {
        SpeedTestHttp(c).download();
        FAIL() << "measured without a server";
    } catch (const SpeedTestError& e) {
        EXPECT_EQ(e.kind(), SpeedTestFailure::Connect) << e.what();
    }
}

}  // namespace
}  // namespace mavu::platform::net
