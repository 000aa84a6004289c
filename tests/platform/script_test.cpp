/*
 * Pins down the script language that drives the simulated platform, from single lines up to whole
 * scripts. The table k_lines serves two tests: one reads each line through parse_directive, the
 * other uses the same lines to prove that no directive goes untested. The remaining tests go
 * through parse(), which hands a text to parse_script, and check how start-up directives are kept
 * apart from those that run in order, and the rules that need more than one line to break. Errors
 * are compared by their full text, line number included, so changing a message means changing the
 * expectation here.
 */
#include "platform/sim/script.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace mavu::sim {
namespace {

// A ScriptError passes through to the caller, and its line number counts from the first line of
// `text`.
Script parse(const std::string& text) {
    std::istringstream in(text);
    return parse_script(in);
}

// Builds a time without a time zone, so expectations do not depend on the machine's settings.
// Nothing is validated: at(2024, 2, 30, ...) would quietly become 1 March, so pass only dates that
// exist.
platform::LocalTime at(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    using namespace std::chrono;
    return platform::LocalTime{local_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} +
                               seconds{s}};
}

// One line, read alone: the directive it stands for, or what is wrong with it.
struct LineCase {
    std::string line;
    // Empty, written {} in the rows below, when the line has to be refused. A directive without
    // fields, such as QuietStart{}, is still a value and means the line is accepted.
    std::optional<Directive> directive;
    std::string error;  // when no directive: ScriptError's text for line 1
};

// Backslashes are doubled for C++, so "a\\tb" is a script line with a backslash and a t, which the
// reader turns into a tab; an unknown escape such as \x stays as it is. One space ends the keyword
// and the rest is text: "hear  hi " gives " hi ". wiki splits at the first separator only, so "B
// || C" remains one sentence. Numbers must be finite before their range is looked at, which is why
// "advance -inf" is reported as not a number, while "advance -1" is reported as too small.
const LineCase k_lines[] = {
    // Start-up directives.
    {"clock 2024-12-31 23:59:30", Clock{at(2024, 12, 31, 23, 59, 30)}, ""},
    {"clock 2024-02-29 00:00:00", Clock{at(2024, 2, 29, 0, 0, 0)}, ""},
    {"clock 2024-02-30 10:00:00", {}, "1: clock needs a date and time as YYYY-MM-DD HH:MM:SS"},
    {"clock yesterday", {}, "1: clock needs a date and time as YYYY-MM-DD HH:MM:SS"},
    {"clock 2024-05-01 09:00:00 ", {}, "1: clock needs a date and time as YYYY-MM-DD HH:MM:SS"},
    {"clock", {}, "1: 'clock' needs a text"},
    {"seed 7", Seed{7}, ""},
    {"seed 18446744073709551615", Seed{18446744073709551615ull}, ""},
    {"seed -4", {}, "1: seed needs a whole number"},
    {"seed 7x", {}, "1: seed needs a whole number"},
    {"missing microphone.png", Missing{"microphone.png"}, ""},
    {"missing logo.png", {}, "1: unknown resource file 'logo.png'"},
    {"session Spotify", Session{"Spotify"}, ""},
    {"session self", Session{"self"}, ""},
    {"session a\\tb", Session{"a\tb"}, ""},
    {"session ", {}, "1: session needs a name"},
    {"file /Users/user/Music/a b.mp3", File{"/Users/user/Music/a b.mp3"}, ""},
    {"file Music/a.mp3", {}, "1: file needs a path that starts with '/'"},
    {"unlistable /a", Unlistable{"/a"}, ""},
    {"unlistable a", {}, "1: unlistable needs a path that starts with '/'"},
    {"profile /home/u", Profile{"/home/u"}, ""},
    {"profile none", Profile{std::nullopt}, ""},
    {"profile home", {}, "1: profile needs a path that starts with '/', or none"},
    {"discovery hold", DiscoveryHold{}, ""},
    {"discovery hold now", {}, "1: 'discovery hold' takes no text"},
    {"discovery later", {}, "1: discovery takes hold or release"},
    {"discovery", {}, "1: discovery takes hold or release"},
    // Phrases and failures: texts keep their spaces, escapes resolve.
    {"quiet-start", QuietStart{}, ""},
    {"quiet-start please", {}, "1: 'quiet-start' takes no text"},
    {"hear hi", Hear{"hi"}, ""},
    {"hear  hi ", Hear{" hi "}, ""},
    {"hear", Hear{""}, ""},
    {"hear a\\tb\\nc\\\\d\\x", Hear{"a\tb\nc\\d\\x"}, ""},
    {"hearsay", {}, "1: unknown directive 'hearsay'"},
    {"fail unrecognised x", Fail{FailKind::Unrecognised, "x"}, ""},
    {"fail request no connection", Fail{FailKind::Request, "no connection"}, ""},
    {"fail reset x", Fail{FailKind::Reset, "x"}, ""},
    {"fail timeout x", Fail{FailKind::Timeout, "x"}, ""},
    {"fail oserror x", Fail{FailKind::OsError, "x"}, ""},
    {"fail other", Fail{FailKind::Other, ""}, ""},
    {"fail sideways oops", {}, "1: unknown failure kind 'sideways'"},
    {"mic-fail [Errno -9999] Unanticipated host error",
     MicFail{"[Errno -9999] Unanticipated host error"}, ""},
    {"mic-fail", {}, "1: 'mic-fail' needs a text"},
    {"advance 2.5", Advance{2.5}, ""},
    {"advance 0", Advance{0}, ""},
    {"advance 3600", Advance{3600}, ""},
    {"advance soon", {}, "1: advance's seconds must be a number, not 'soon'"},
    {"advance -1", {}, "1: advance needs seconds of 0 or more"},
    {"advance ", {}, "1: advance's seconds must be a number, not ''"},
    {"advance 1000000000", Advance{1e9}, ""},
    {"advance 5e12", {}, "1: advance takes at most 1000000000 seconds"},
    {"advance 1e13", {}, "1: advance takes at most 1000000000 seconds"},
    {"advance 1e300", {}, "1: advance takes at most 1000000000 seconds"},
    {"advance nan", {}, "1: advance's seconds must be a number, not 'nan'"},
    {"advance inf", {}, "1: advance's seconds must be a number, not 'inf'"},
    {"advance -inf", {}, "1: advance's seconds must be a number, not '-inf'"},
    {"advance -1e-9", {}, "1: advance needs seconds of 0 or more"},
    {"tray Open Mavu", Tray{"Open Mavu"}, ""},
    {"tray Quit", Tray{"Quit"}, ""},
    {"tray Exit", {}, "1: unknown tray entry 'Exit'"},
    // The simulated world.
    {"battery 50 plugged", Battery{50, true}, ""},
    {"battery 0 unplugged", Battery{0, false}, ""},
    {"battery none", Battery{}, ""},
    {"battery 101 plugged", {}, "1: battery needs a percentage 0 to 100, or none"},
    {"battery 50 charging", {}, "1: battery needs plugged or unplugged"},
    {"battery none plugged", {}, "1: battery needs a percentage 0 to 100, or none"},
    {"brightness 70", Brightness{70}, ""},
    {"brightness -1", {}, "1: brightness needs a percentage 0 to 100"},
    {"endpoint -3.5", Endpoint{-3.5}, ""},
    {"endpoint loud", {}, "1: endpoint's dB level must be a number, not 'loud'"},
    {"endpoint inf", {}, "1: endpoint's dB level must be a number, not 'inf'"},
    {"wiki A || B", Wiki{"A", "B"}, ""},
    {"wiki A\\n || B || C", Wiki{"A\n", "B || C"}, ""},
    {"wiki no separator", {}, "1: wiki needs SUMMARY || SENTENCE"},
    {"wiki-fail nope", WikiFail{"nope"}, ""},
    {"translate hola", Translate{"hola"}, ""},
    {"translate-fail nope", TranslateFail{"nope"}, ""},
    {"geo city Paris", Geo{"city", "Paris"}, ""},
    {"geo lat", Geo{"lat", ""}, ""},
    {"geo planet Mars", {}, "1: unknown geolocation field 'planet'"},
    {"geo-fail nope", GeoFail{"nope"}, ""},
    {"speed 1e6 2e5", Speed{1e6, 2e5}, ""},
    {"speed 10", {}, "1: speed's upload must be a number, not ''"},
    {"speed fast 10", {}, "1: speed's download must be a number, not 'fast'"},
    {"speed-fail download x", SpeedFail{Measurement::Download, "x"}, ""},
    {"speed-fail upload y z", SpeedFail{Measurement::Upload, "y z"}, ""},
    {"speed-fail sideways x", {}, "1: speed-fail takes download or upload"},
    {"exit 3", Exit{3}, ""},
    {"exit -1", Exit{-1}, ""},
    {"exit x", {}, "1: exit needs a whole number"},
    {"close-window", CloseWindow{}, ""},
    {"close-window now", {}, "1: 'close-window' takes no text"},
    {"discovery release", DiscoveryRelease{}, ""},
    {"dump", Dump{}, ""},
    {"dump now", {}, "1: 'dump' takes no text"},
    {"frobnicate", {}, "1: unknown directive 'frobnicate'"},
};

// A row can fail in three ways: a bad line is accepted, a good line reads into the wrong
// directive, or an error has the wrong text. A good line that is refused is caught too, because
// its expected error is empty and the message is not.
TEST(ScriptTest, EachLineReadsIntoItsDirectiveOrSaysWhatIsWrong) {
    for (const auto& c : k_lines) {
        SCOPED_TRACE(c.line);
        try {
            // Comparing the variants checks the kind and the fields together. On a mismatch the
            // index tells which kind was read.
            const auto d = parse_directive(c.line);
            if (!c.directive)
                ADD_FAILURE() << "accepted, expected: " << c.error;
            else
                EXPECT_TRUE(d == *c.directive) << "read as alternative " << d.index();
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

// A directive added to the table without a line above would go untested.
TEST(ScriptTest, EveryRowOfTheTableHasALineThatReadsIt) {
    // Holds the variant index of each accepted row. As many different indexes as the variant has
    // alternatives means that each one occurs at least once.
    std::set<std::size_t> kinds;
    for (const auto& c : k_lines)
        if (c.directive) kinds.insert(c.directive->index());
    EXPECT_EQ(kinds.size(), std::variant_size_v<Directive>);
    // One row in the directive table for each alternative, so a directive cannot be added to the
    // variant and forgotten in the table.
    EXPECT_EQ(directive_table().size(), std::variant_size_v<Directive>);
    for (const auto& row : directive_table()) {
        bool read = false;
        // The keyword has to be the whole line or be followed by a space. Without the space,
        // "speed-fail upload y z" would pass as a line for "speed". Refused lines do not count,
        // since they never produce the directive.
        for (const auto& c : k_lines)
            read = read || (c.directive && (c.line == row.keyword ||
                                            c.line.starts_with(std::string(row.keyword) + " ")));
        EXPECT_TRUE(read) << row.keyword;
    }
}

// The script mixes in what a reader has to skip: a comment, an empty line and a carriage return
// before one line end. "battery" stands between start-up directives on purpose, because it does
// not end the start-up part.
TEST(ScriptTest, StartUpDirectivesSetTheStartAndOthersRunInOrder) {
    const auto s = parse(
        "# comment\n\nclock 2024-12-31 23:59:30\nseed 7\nmissing microphone.png\n"
        "session Spotify\nbattery 20 unplugged\nsession self\nprofile none\n"
        "file /Users/user/Music/a.mp3\ndiscovery hold\nquiet-start\nhear x\r\ndump\n");
    EXPECT_EQ(s.start.clock, at(2024, 12, 31, 23, 59, 30));
    EXPECT_EQ(s.start.seed, 7u);
    EXPECT_EQ(s.start.missing, std::set<std::string>{"microphone.png"});
    // Repeated sessions add up and keep the order of the script.
    EXPECT_EQ(s.start.sessions, (std::vector<std::string>{"Spotify", "self"}));
    EXPECT_EQ(s.start.files, std::vector<std::string>{"/Users/user/Music/a.mp3"});
    // "profile none" has to clear the default path, not leave it standing.
    EXPECT_FALSE(s.start.profile.has_value());
    EXPECT_TRUE(s.start.discovery_hold);
    EXPECT_TRUE(s.start.quiet_start);
    // Only what is not start-up remains here, in script order. Hear{"x"} also shows that the
    // carriage return was not taken as part of the phrase.
    EXPECT_EQ(s.directives, (std::vector<Directive>{Battery{20, false}, Hear{"x"}, Dump{}}));
}

// An empty script is valid. It starts from a fixed date and seed, not from the machine's clock, so
// scripts that set neither can still rely on both.
TEST(ScriptTest, DefaultsWithoutStartUpDirectives) {
    const auto s = parse("");
    EXPECT_EQ(s.start.clock, at(2024, 5, 1, 9, 0, 0));
    EXPECT_EQ(s.start.seed, 1u);
    EXPECT_EQ(s.start.profile, std::optional<std::string>("/Users/user"));
    EXPECT_FALSE(s.start.discovery_hold);
    EXPECT_TRUE(s.directives.empty());
}

TEST(ScriptTest, ScriptsAreCheckedAsAWhole) {
    struct Case {
        std::string script;
        std::string error;  // empty: accepted
    };
    // The common end of the messages for start-up directives that come too late. It names the
    // directives that close the start-up part; the cases below try each of the five once.
    const std::string rule =
        "is a start-up directive and must come before the first hear, fail, mic-fail, advance "
        "or tray";
    const Case cases[] = {
        {"hear a\nclock 2024-01-01 10:00:00\n", "2: 'clock' " + rule},
        {"advance 1\nseed 3\n", "2: 'seed' " + rule},
        {"fail other x\nmissing loading.png\n", "2: 'missing' " + rule},
        {"mic-fail x\nprofile none\n", "2: 'profile' " + rule},
        {"tray Info\n\n# later\ndiscovery hold\n", "4: 'discovery hold' " + rule},
        {"hear a\ndiscovery release\n", ""},
        {"battery none\ndump\nclose-window\nwiki a || b\nclock 2024-01-01 10:00:00\n", ""},
        {"hear a\nbogus\n", "2: unknown directive 'bogus'"},
        // Every advance in range, but together past what virtual time may run.
        {"advance 6e8\nhear a\nadvance 4e8\n", ""},
        {"advance 6e8\nhear a\nadvance 4e8\nadvance 0.001\n",
         "4: the script's advances add up to more than 1000000000 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            parse(c.script);
            // Reached only when the script was accepted, which is right only for cases with an
            // empty error. In the handler the same field has to match the message, so a refusal
            // nobody expected fails there.
            EXPECT_EQ(c.error, "");
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

}  // namespace
}  // namespace mavu::sim
