// The HTTP geolocation client against a stand-in service on loopback, started by the test and
// stopped by its process id.

#include "platform/net/geolocation_http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "commands/whereabouts.h"
#include "support/python_server_suite.h"

namespace mavu::platform::net {
namespace {

// Keeps the log lines for the test to read.
class ListLogger final : public Logger {
  public:
    void write(Level, const std::string& message) override { lines.push_back(message); }
    std::vector<std::string> lines;
};

// The stand-in service: started once for all the tests of this file.
class GeoServer : public mavu::testing::PythonServerSuite<GeoServer> {
  public:
    static constexpr const char* k_script = MAVU_GEO_SERVER;

  protected:
    GeoRecord look_up(const std::string& path, long timeout_ms = 5000) {
        GeolocationHttp client({s_server->base() + path, 2000, timeout_ms}, &log);
        return client.lookup();
    }

    ListLogger log;
};

TEST_F(GeoServer, ReadsAFullRecord) {
    const GeoRecord expected = {{"ip", "93.184.216.34"}, {"hostname", "host.example.net"},
                                {"city", "Kyiv"},        {"state", "Kyiv City"},
                                {"country", "UA"},       {"postal", "01001"},
                                {"lat", "50.4501"},      {"lng", "30.5234"}};
    EXPECT_EQ(look_up("/full"), expected);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(GeoServer, LeavesMissingAndNullFieldsOut) {
    const auto record = look_up("/missing");
    const GeoRecord expected = {{"ip", "10.1.2.3"}, {"city", "Lviv"}, {"hostname", "42"}};
    EXPECT_EQ(record, expected);
    // What the whereabouts rules make of it: the missing fields as empty texts.
    EXPECT_EQ(commands::address_text(record),
              "addr:housenumber: \naddr:street: \naddr:city: Lviv\naddr:state: \n"
              "addr:country: \naddr:postal: \nx: \ny: ");
    EXPECT_EQ(commands::coordinates_text(record), "[]");
}

TEST_F(GeoServer, GivesAnEmptyRecordWhenTheServiceFails) {
    const struct {
        const char* path;
        const char* logged;  // the line's start
    } cases[] = {
        {"/error", "geolocation: HTTP 503"},
        {"/nowhere", "geolocation: HTTP 404"},
        {"/garbage", "geolocation: the reply is not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.lines.clear();
        EXPECT_TRUE(look_up(c.path).empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind(c.logged, 0), 0u) << log.lines[0];
    }
}

TEST_F(GeoServer, GivesAnEmptyRecordForADeeplyNestedReply) {
    // {"ip": ..., "city": [[[ ... 100 000 levels ... ]]]}: about 200 KB.
    EXPECT_TRUE(look_up("/deep").empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("nests deeper"), std::string::npos) << log.lines[0];
}

TEST_F(GeoServer, GivesUpAtTheTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(look_up("/slow", 500).empty());
    const auto waited = std::chrono::steady_clock::now() - start;
    // The service takes 5 s; the client stops waiting at its 0.5 s time-out.
    EXPECT_LT(waited, std::chrono::seconds(3));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("imed out"), std::string::npos) << log.lines[0];
}

TEST(GeolocationHttp, GivesAnEmptyRecordWhenNothingListens) {
    ListLogger log;
    // Port 9 (discard) on loopback: nothing listens there on a test machine.
    GeolocationHttp client({"http://127.0.0.1:9", 2000, 3000}, &log);
    EXPECT_TRUE(client.lookup().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("geolocation: ", 0), 0u);
}

TEST(GeolocationReply, IsReadIntoTheRecordFields) {
    const struct {
        const char* body;
        GeoRecord record;
    } cases[] = {
        {R"({"ip":"1.2.3.4","region":"Bavaria","loc":" 48.1 , 11.5 "})",
         {{"ip", "1.2.3.4"}, {"state", "Bavaria"}, {"lat", "48.1"}, {"lng", "11.5"}}},
        {R"({"loc":"48.1"})", {}},  // no comma: no coordinates
        {R"({"loc":[48.1,11.5],"city":""})", {{"city", ""}}},
        {R"({"postal":12345,"country":null})", {{"postal", "12345"}}},
        {R"({"city":[["Kyiv"]],"region":{"a":{"b":1}},"ip":true})", {{"ip", "true"}}},
        {"{}", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_geolocation_reply(c.body), c.record) << c.body;
    EXPECT_THROW(parse_geolocation_reply("[1, 2]"), std::runtime_error);
    EXPECT_THROW(parse_geolocation_reply("not json"), std::runtime_error);
    EXPECT_THROW(parse_geolocation_reply(""), std::runtime_error);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(parse_geolocation_reply(R"({"city":)" + deep + "}"), std::runtime_error);
}

TEST(GeolocationConfig, DefaultsToAPublicServiceWithBoundedWaits) {
    const GeolocationConfig config;
    EXPECT_EQ(config.host, "https://ipinfo.io");
    EXPECT_GT(config.timeout_ms, 0);
    EXPECT_LE(config.timeout_ms, 30000);
    EXPECT_LE(config.connect_timeout_ms, config.timeout_ms);
}

}  // namespace
}  // namespace mavu::platform::net
