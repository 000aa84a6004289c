// The connectivity probe over the shared HTTP helper against a loopback stand-in.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "connection/connection.h"
#include "platform/net/http_probe.h"
#include "support/python_server_suite.h"

namespace mavu::platform::net {
namespace {

class ProbeServer : public mavu::testing::PythonServerSuite<ProbeServer> {
  public:
    static constexpr const char* k_script = MAVU_SPEED_SERVER;
};

// The probe: any answer is true, an error status included; no answer is false.
TEST_F(ProbeServer, ProbeAnswersTrueForAnyAnswerAndFalseForNone) {
    HttpProbeHttp http;
    const struct {
        std::string url;
        double timeout;
        bool expected;
    } cases[] = {
        {s_server->base() + "/ok/empty.php", 0, true},
        {s_server->base() + "/error/empty.php", 0, true},  // HTTP 500 is an answer
        {s_server->base() + "/nothing-here", 0, true},     // 404 likewise
        {s_server->base() + "/stall/garbage.php", 0.5, false},
        {"http://127.0.0.1:1/", 0, false},  // refused
        {"http://no-such-host.invalid/", 0, false},
    };
    for (const auto& c : cases) {
        const connection::Connection probe(http, c.url);
        EXPECT_EQ(probe.check(c.timeout), c.expected) << c.url;
    }
    EXPECT_EQ(http.get(s_server->base() + "/error/empty.php", 2), 500);
}

TEST(Probe, OtherClientErrorsReachTheCaller) {
    HttpProbeHttp http;
    const connection::Connection probe(http, "ftp://127.0.0.1/");
    EXPECT_THROW(probe.check(1), std::runtime_error);
}

}  // namespace
}  // namespace mavu::platform::net
