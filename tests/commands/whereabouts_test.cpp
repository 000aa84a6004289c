// The whereabouts rules and the texts made of a geolocation record.

#include "commands/whereabouts.h"

#include <gtest/gtest.h>

#include "support/sim_harness.h"

namespace mavu::commands {
namespace {

using testing::SimHarness;

// Answers every lookup with the record it holds, or throws the error it holds.
class FakeGeolocation final : public platform::Geolocation {
  public:
    platform::GeoRecord lookup() override {
        // Counted before the possible throw, so a failed lookup counts as well.
        ++lookups;
        if (!fail.empty()) throw std::runtime_error(fail);
        return record;
    }
    platform::GeoRecord record;
    // Empty means the lookup succeeds; other text becomes the message of the error thrown.
    std::string fail;
    int lookups = 0;
};

// The fields stand here in another order than in the expected texts (postal before housenumber,
// country before city), so the order seen there comes from the formatting functions and not from
// this list.
const platform::GeoRecord k_full = {{"ip", "93.184.216.34"},    {"hostname", "host.example.net"},
                                    {"street", "Khreshchatyk"}, {"postal", "01001"},
                                    {"housenumber", "22"},      {"country", "UA"},
                                    {"city", "Kyiv"},           {"state", "Kyiv City"},
                                    {"lat", "50.4501"},         {"lng", "30.5234"}};

// Text that reads as a number is rewritten: "50.45010" loses its last zero, "50" gains ".0", and
// "0.00001" turns into "1e-05". Text that does not, such as "north" or "+30.5", passes through
// unchanged. With one value missing the comma stays, as in "[50.4501, ]"; with both missing only
// the brackets are left.
TEST(CoordinatesText, WritesEachNumberInItsShortestFormWithAPoint) {
    const struct {
        const char* lat;
        const char* lng;
        const char* text;
    } cases[] = {
        {"50.4501", "30.5234", "[50.4501, 30.5234]"},
        {"50.45010", "+30.5", "[50.4501, +30.5]"},  // a sign is not part of a number's text
        {"50", "-0.1", "[50.0, -0.1]"},
        {"-33.8688", "151.2093", "[-33.8688, 151.2093]"},
        {"0.00001", "1e2", "[1e-05, 100.0]"},
        {"north", "30.5", "[north, 30.5]"},
        {"", "", "[]"},
        {"50.4501", "", "[50.4501, ]"},
    };
    for (const auto& c : cases) {
        platform::GeoRecord r;
        // An empty string in the table stands for a key absent from the record, so these rows test
        // missing fields and not empty values.
        if (*c.lat) r["lat"] = c.lat;
        if (*c.lng) r["lng"] = c.lng;
        EXPECT_EQ(coordinates_text(r), c.text) << c.lat << " " << c.lng;
    }
    EXPECT_EQ(coordinates_text({}), "[]");
}

// Both texts have a fixed set of lines. A missing field keeps its label with nothing after it, so
// the number of lines does not depend on the record.
TEST(RecordTexts, NameEveryFieldAndLeaveMissingOnesEmpty) {
    EXPECT_EQ(record_text(k_full),
              "ip: 93.184.216.34\nhostname: host.example.net\nstreet: Khreshchatyk\n"
              "housenumber: 22\npostal: 01001\ncity: Kyiv\nstate: Kyiv City\ncountry: UA\n"
              "lat: 50.4501\nlng: 30.5234");
    // The address form has its own order and labels: lng comes first as x, then lat as y. Swapping
    // them would exchange the axes.
    EXPECT_EQ(address_text(k_full),
              "addr:housenumber: 22\naddr:street: Khreshchatyk\naddr:city: Kyiv\n"
              "addr:state: Kyiv City\naddr:country: UA\naddr:postal: 01001\nx: 30.5234\n"
              "y: 50.4501");
    const platform::GeoRecord partial = {{"ip", "10.0.0.1"}, {"city", "Lviv"}};
    EXPECT_EQ(record_text(partial),
              "ip: 10.0.0.1\nhostname: \nstreet: \nhousenumber: \npostal: \ncity: Lviv\n"
              "state: \ncountry: \nlat: \nlng: ");
    EXPECT_EQ(address_text({}),
              "addr:housenumber: \naddr:street: \naddr:city: \naddr:state: \naddr:country: \n"
              "addr:postal: \nx: \ny: ");
    // A missing key reads as empty text rather than raising an error.
    EXPECT_EQ(field_text(partial, "hostname"), "");
    EXPECT_EQ(field_text(partial, "city"), "Lviv");
}

struct RuleCase {
    Mode mode;
    const char* said;
    std::vector<std::string> events;  ///< show, say and open lines; empty: no rule took it
    // Only a pointer is held, so text built at run time, such as the location sentence, must
    // outlive the case table.
    const char* repeat;               ///< starts as "before"
    // A lower bound: 5 demands that the rule waits, while 0 accepts whatever time passes.
    double seconds_at_least;          ///< virtual time the rule holds the thread
};

TEST(WhereaboutsRules, AnswerFromAFreshLookup) {
    const auto W = Mode::Wake, C = Mode::Conversation;
    // The trace writes line breaks as \n.
    const std::string record = sim::Trace::escape(record_text(k_full));
    // Expected events are escaped like the trace's own lines; unescaped, the multi-line texts
    // would not match.
    const std::string address = sim::Trace::escape(address_text(k_full));
    const std::string coords = "[50.4501, 30.5234]";
    // The sentence runs street, state, city, country, so "Kyiv City" comes before "Kyiv".
    const std::string location = "You are in...Khreshchatyk...Kyiv City...Kyiv...It's....UA";
    // Near misses sit beside the phrases that match. "Mavu where am I" is answered, but "tell me"
    // in front of "where am I" leaves it to no rule. Asking to show the coordinates also opens a
    // search, while asking what they are does not. The search form speaks two dots before the
    // bracket but stores three for repeating, so the spoken and stored texts are checked
    // separately.
    const RuleCase cases[] = {
        {W, "Mavu tell me all about my IP", {"show\t" + record}, "before", 5},
        {C, "all about my IP", {"show\t" + record}, "before", 5},
        {W,
         "Mavu what is my IP",
         {"say\t215\tYour IP adress is...93.184.216.34", "show\t93.184.216.34"},
         "Your IP adress is...93.184.216.34",
         0},
        {C,
         "what's my IP address",
         {"say\t215\tYour IP adress is...93.184.216.34", "show\t93.184.216.34"},
         "Your IP adress is...93.184.216.34",
         0},
        {W, "my IP Mavu", {}, "before", 0},  // " my IP" needs the space before it
        {C,
         "what is my hostname",
         {"say\t215\tYour hostname is...host.example.net", "show\thost.example.net"},
         "Your hostname is...host.example.net",
         0},
        {C,
         "what is my street",
         {"say\t215\tYour street name is...Khreshchatyk"},
         "Your street name is...Khreshchatyk",
         0},
        {W,
         "Mavu what is my postcode",
         {"say\t215\tYour postcode number is...01001", "show\t01001"},
         "Your postcode number is...01001",
         0},
        {C,
         "what is my house number",
         {"say\t215\tYour house number is...22", "show\t22"},
         "Your house number is...22",
         0},
        {C,
         "what is my country",
         {"say\t215\tYour country is...UA", "show\tUA"},
         "Your country is...UA",
         0},
        {W, "Mavu what is my city", {"say\t215\tYour city is...Kyiv"}, "Your city is...Kyiv", 0},
        {C,
         "what is my state",
         {"say\t215\tYour state is...Kyiv City"},
         "Your state is...Kyiv City",
         0},
        {C, "my coordinates and address", {"show\t" + address}, "before", 5},
        {W, "Mavu what is my location", {"say\t200\t" + location}, location.c_str(), 0},
        {W, "Mavu locate me", {"say\t200\t" + location}, location.c_str(), 0},
        {W, "Mavu where am I", {"say\t200\t" + location}, location.c_str(), 0},
        {W, "Mavu tell me where am I", {}, "before", 0},
        {C, "where I am", {"say\t200\t" + location}, location.c_str(), 0},
        {C, "tell me where am I", {}, "before", 0},
        {C, "the location of my computer", {"say\t200\t" + location}, location.c_str(), 0},
        {C,
         "show my coordinates",
         {"say\t215\tYour coordinates are.." + coords, "show\t" + coords,
          "open\thttps://www.google.com/search?q=50.4501%2C%2030.5234"},
         "Your coordinates are...[50.4501, 30.5234]",
         0},
        {W,
         "Mavu show coordinates of myself",
         {"say\t215\tYour coordinates are.." + coords, "show\t" + coords,
          "open\thttps://www.google.com/search?q=50.4501%2C%2030.5234"},
         "Your coordinates are...[50.4501, 30.5234]",
         0},
        {C,
         "what are my coordinates",
         {"say\t215\tYour coordinates are..." + coords, "show\t" + coords},
         "Your coordinates are...[50.4501, 30.5234]",
         0},
        {W,
         "Mavu coordinates of me",
         {"say\t215\tYour coordinates are..." + coords, "show\t" + coords},
         "Your coordinates are...[50.4501, 30.5234]",
         0},
        {C,
         "coordinate me",
         {"say\t215\tYour coordinates are..." + coords, "show\t" + coords},
         "Your coordinates are...[50.4501, 30.5234]",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // A new harness, service and state for each case keep events, virtual time and lookup
        // counts from carrying over.
        SimHarness h;
        FakeGeolocation geo;
        geo.record = k_full;
        // The fake has to be in place before the rules run, because the lookup happens while they
        // do. The services hold only its address, so it must live until the run ends.
        h.sim().services().geolocation = &geo;
        UtteranceState state;
        state.said = c.said;
        state.repeat = "before";
        const auto turn = h.run_rules(whereabouts(c.mode), c.mode, state);
        // The events come in the order they happened, so this also fixes that the answer is spoken
        // before it is shown, and shown before a search opens.
        EXPECT_EQ(h.events({"show", "say", "open"}), c.events);
        EXPECT_EQ(state.repeat, c.repeat);
        // An utterance that no rule takes costs no lookup, and a handled one costs exactly one.
        // Fetching the record before matching would break the first half.
        EXPECT_EQ(geo.lookups, c.events.empty() ? 0 : 1);
        EXPECT_GE(h.elapsed_seconds(), c.seconds_at_least);
        // Only a handled wake command asks for a conversation to open; the same answer given
        // inside a conversation asks for nothing.
        EXPECT_EQ(turn.openings, !c.events.empty() && c.mode == Mode::Wake ? 1 : 0);
    }
}

// The record is empty, yet both answers are still given. Four fields drop out of the location
// sentence while its fixed dots stay, which leaves twelve in a row before "It's".
TEST(WhereaboutsRules, PutEmptyTextsWhereTheServiceKnewNothing) {
    SimHarness h;
    FakeGeolocation geo;
    h.sim().services().geolocation = &geo;
    RuleList list(Mode::Conversation);
    list.add_group("C8", {whereabouts(Mode::Conversation)});
    UtteranceState state;
    h.run([&] {
        // Both utterances pass through the same rule list and state, each with a Turn of its own.
        for (const char* said : {"where am I", "what are my coordinates"}) {
            state.said = said;
            Turn turn(state, h.services(), Mode::Conversation);
            list.run(turn);
        }
    });
    EXPECT_EQ(h.events({"say", "show"}),
              (std::vector<std::string>{"say\t200\tYou are in............It's....",
                                        "say\t215\tYour coordinates are...[]", "show\t[]"}));
}

TEST(WhereaboutsRules, SearchForTheCoordinatesAsOneEncodedParameter) {
    // Whatever the service sends stays inside the query: no parameter, fragment or path of its
    // own.
    SimHarness h;
    FakeGeolocation geo;
    // Neither value reads as a number, so both reach the query as sent. They are joined by a comma
    // and a space without the brackets, and the whole is then encoded: "&" becomes %26, "#"
    // becomes %23 and "/" becomes %2F.
    geo.record = {{"lat", "1&tbm=isch#x"}, {"lng", "2/../?a=b c"}};
    h.sim().services().geolocation = &geo;
    UtteranceState state;
    state.said = "show my coordinates";
    h.run_rules(whereabouts(Mode::Conversation), Mode::Conversation, state);
    EXPECT_EQ(h.events({"open"}),
              std::vector<std::string>{"open\thttps://www.google.com/search?q="
                                       "1%26tbm%3Disch%23x%2C%202%2F..%2F%3Fa%3Db%20c"});
}

// The rule does not catch the error itself: the message comes out of the run unchanged.
TEST(WhereaboutsRules, LeaveAFailedLookupToTheListeningLoop) {
    SimHarness h;
    FakeGeolocation geo;
    geo.fail = "Could not resolve host";
    h.sim().services().geolocation = &geo;
    UtteranceState state;
    state.said = "what is my city";
    h.run_rules(whereabouts(Mode::Conversation), Mode::Conversation, state);
    EXPECT_EQ(h.error(), "Could not resolve host");
    // The lookup comes before any output, so a failure leaves no half-given answer.
    EXPECT_TRUE(h.events({"say", "show"}).empty());
}

}  // namespace
}  // namespace mavu::commands
