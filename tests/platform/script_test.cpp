#include "platform/sim/script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mavu::sim {
namespace {

Script parse(const std::string& text) {
    std::istringstream in(text);
    return parse_script(in);
}

TEST(ScriptTest, TextsKeepTheirSpacesAndResolveEscapes) {
    const auto s = parse("hear  hi \nhear a\\tb\\nc\\\\d\\x\nhear\nfail request no connection\n");
    ASSERT_EQ(s.directives.size(), 4u);
    EXPECT_EQ(s.directives[0].text, " hi ");
    EXPECT_EQ(s.directives[1].text, "a\tb\nc\\d\\x");
    EXPECT_EQ(s.directives[2].text, "");
    EXPECT_EQ(s.directives[3].kind, "request");
    EXPECT_EQ(s.directives[3].text, "no connection");
    EXPECT_EQ(s.directives[3].line, 4);
}

TEST(ScriptTest, StartUpDirectivesSetTheStart) {
    const auto s = parse(
        "# comment\n\nclock 2024-12-31 23:59:30\nseed 7\nmissing microphone.png\nsession Spotify\n"
        "session self\nprofile none\nfile /Users/user/Music/a.mp3\ndiscovery hold\nhear x\n");
    using namespace std::chrono;
    EXPECT_EQ(s.start.clock, platform::LocalTime{local_days{year{2024} / 12 / 31} + hours{23} +
                                                 minutes{59} + seconds{30}});
    EXPECT_EQ(s.start.seed, 7u);
    EXPECT_EQ(s.start.missing.count("microphone.png"), 1u);
    EXPECT_EQ(s.start.sessions, (std::vector<std::string>{"Spotify", "self"}));
    EXPECT_FALSE(s.start.profile.has_value());
    EXPECT_TRUE(s.start.discovery_hold);
    EXPECT_EQ(s.directives.size(), 1u);
}

TEST(ScriptTest, MalformedLinesAreRejectedWithTheirNumber) {
    struct Case {
        std::string script;
        std::string error;
    };
    const Case cases[] = {
        {"hear a\nfrobnicate\n", "2: unknown directive 'frobnicate'"},
        {"clock 2024-02-30 10:00:00\n", "1: clock needs a date and time as YYYY-MM-DD HH:MM:SS"},
        {"clock yesterday\n", "1: clock needs a date and time as YYYY-MM-DD HH:MM:SS"},
        {"hear a\nclock 2024-01-01 10:00:00\n",
         "2: 'clock' is a start-up directive and must come before the first hear, fail, mic-fail, "
         "advance or tray"},
        {"advance 1\nseed 3\n",
         "2: 'seed' is a start-up directive and must come before the first hear, fail, mic-fail, "
         "advance or tray"},
        {"fail sideways oops\n", "1: unknown failure kind 'sideways'"},
        {"advance soon\n", "1: advance's seconds must be a number, not 'soon'"},
        {"advance -1\n", "1: advance needs seconds of 0 or more"},
        {"battery 101 plugged\n", "1: battery needs a percentage 0 to 100, or none"},
        {"battery 50 charging\n", "1: battery needs plugged or unplugged"},
        {"missing logo.png\n", "1: unknown resource file 'logo.png'"},
        {"tray Exit\n", "1: unknown tray entry 'Exit'"},
        {"geo planet Mars\n", "1: unknown geolocation field 'planet'"},
        {"wiki no separator\n", "1: wiki needs SUMMARY || SENTENCE"},
        {"dump now\n", "1: 'dump' takes no text"},
        {"mic-fail\n", "1: 'mic-fail' needs a text"},
        {"seed -4\n", "1: seed needs a whole number"},
        {"exit x\n", "1: exit needs a whole number"},
        {"speed 10\n", "1: speed's upload must be a number, not ''"},
        {"discovery later\n", "1: discovery takes hold or release"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.what(), c.error) << c.script;
        }
    }
}

TEST(ScriptTest, EveryDirectiveOfTheContractIsAccepted) {
    const auto s = parse(
        "clock 2024-05-01 09:00:00\nseed 1\nmissing loading.png\nsession self\nfile /a/b.mkv\n"
        "unlistable /a\nprofile /home/u\ndiscovery hold\n"
        "hear hi\nfail unrecognised x\nfail request x\nfail reset x\nfail timeout x\n"
        "fail oserror x\nfail other x\nmic-fail [Errno -9999] x\nadvance 2.5\n"
        "battery 50 plugged\nbattery 20 unplugged\nbattery none\nbrightness 70\nendpoint -3.5\n"
        "wiki A || B\nwiki-fail nope\ntranslate hola\ntranslate-fail nope\ngeo city Paris\n"
        "geo-fail nope\nspeed 1e6 2e5\nspeed-fail download x\nspeed-fail upload y\nexit 3\n"
        "tray Open Mavu\ntray Info\ntray Help\ntray Open Support\ntray Quit\nclose-window\n"
        "discovery release\ndump\n");
    EXPECT_EQ(s.directives.size(), 32u);
}

}  // namespace
}  // namespace mavu::sim
