// Questions about the last search subject and route texts: plain replacement hits letters
// inside words and inside the subject already put in; routes keep "/" between encoded points.

#include "commands/weather_routes.h"

#include <gtest/gtest.h>

#include <array>

#include "commands/films.h"
#include "support/sim_harness.h"

namespace mavu::commands {
namespace {

using testing::SimHarness;

// Replacement works on bare letters, not words. In "is he the president" the pronoun "he" is
// swapped on its own and again inside "the", which gives "is Obama tObama president". Callers must
// not expect word boundaries here.
TEST(PronounQuestions, ReplaceEveryPronounWithTheSubjectThenSearch) {
    const struct {
        Mode mode;
        const char* said;
        // The full address of the one event expected. In the wake case the text after "Mavu" keeps
        // its leading space, so the query starts with %20.
        const char* opened;
    } cases[] = {
        {Mode::Wake, "Mavu is he married",
         "https://www.google.com/search?q=%20is%20Obama%20married"},
        {Mode::Conversation, "is he the president",
         "https://www.google.com/search?q=is%20Obama%20tObama%20president"},
        {Mode::Conversation, "does it work", "https://www.google.com/search?q=does%20Obama%20work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        SimHarness sim;
        const SearchSubject subject = std::string("Obama");
        UtteranceState state;
        state.said = c.said;
        state.repeat = "before";
        sim.run_rules(pronoun_questions(subject, c.mode), c.mode, state);
        // Asking for "say" as well as "open" proves the search is opened without a spoken word.
        EXPECT_EQ(sim.events({"open", "say"}),
                  std::vector<std::string>{std::string("open\t") + c.opened});
        // A question passed on to the search leaves the text kept for repeating as it was.
        EXPECT_EQ(state.repeat, "before");
    }
}

// The announcement comes before the subject is needed. With no subject the trace therefore holds
// the spoken line but no address, and the error surfaces afterwards.
TEST(ActorQuestions, SpeakFirstAndFailWithoutASubject) {
    SimHarness sim;
    const SearchSubject none;
    UtteranceState state;
    state.said = "Mavu which actors played in it";
    sim.run_rules(actor_questions(none, Mode::Wake), Mode::Wake, state);
    EXPECT_EQ(sim.events({"open", "say"}),
              std::vector<std::string>{"say\t215\tHere are the actors"});
    EXPECT_FALSE(sim.error().empty());
}

// Points are encoded one by one and then joined, so a "/" between points stays bare while one
// inside a point becomes %2F. Spaces are kept, not trimmed: three leading spaces give %20%20%20.
TEST(RoutePath, EncodesEachPointAndKeepsTheSeparators) {
    using Points = std::vector<std::string>;
    EXPECT_EQ(route_path(Points{"   London ", " Paris"}), "%20%20%20London%20/%20Paris");
    EXPECT_EQ(route_path(Points{"Kyiv UA  ", " Lviv"}), "Kyiv%20UA%20%20/%20Lviv");
    EXPECT_EQ(route_path(Points{"a?b#c&d"}), "a%3Fb%23c%26d");
    EXPECT_EQ(route_path(Points{""}), "");
    // Empty points still count: two of them are joined by one separator, while a single one gives
    // an empty path.
    EXPECT_EQ(route_path(Points{"", ""}), "/");
    // A point's own "/" and a point of dots alone stay inside the route.
    EXPECT_EQ(route_path(Points{"../../evil?x", ".."}), "..%2F..%2Fevil%3Fx/..%20");
}

// Each separator cuts the pieces left by the one before, and case matters. " Toronto and Poland"
// is cut at the lower-case "to" into " Toron" and " and Poland". Then "and" cuts the second piece
// into " ", " Pol" and an empty end.
TEST(RoutePoints, CutAtEachSeparatorInTurnAlsoInsideWords) {
    constexpr std::array<std::string_view, 2> separators = {"to", "and"};
    const struct {
        const char* text;
        std::vector<std::string> points;
    } cases[] = {
        {"   London to Paris", {"   London ", " Paris"}},
        {" Toronto and Poland", {" Toron", " ", " Pol", ""}},
        {"nothing here", {"nothing here"}},
        {"", {""}},
        {"tototo", {"", "", "", ""}},
        {"a/b to c", {"a/b ", " c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(route_points(c.text, separators), c.points) << c.text;
}

// Spoken text lands in the path of a Maps address and must stay inside its own segment: a "/" it
// holds is no route separator and dots alone climb nothing.
TEST(RouteAddresses, KeepSpokenTextInsideItsSegments) {
    // A point of dots alone gains an encoded space, so ".." becomes "..%20". The first point of
    // "..to..to.." already has a space in front and gets none added.
    const struct {
        mavu::Run (*rules)(Mode);
        const char* said;
        const char* opened;
    } cases[] = {
        {distance, "how far is it from London to Paris",
         "https://www.google.com/maps/dir/%20%20London%20/%20Paris"},
        {distance, "how far is it from ../../../../evil?x=1 to Paris",
         "https://www.google.com/maps/dir/%20%20..%2F..%2F..%2F..%2Fevil%3Fx%3D1%20/%20Paris"},
        {distance, "how far is ..to..to..", "https://www.google.com/maps/dir/%20../..%20/..%20"},
        {directions_from, "directions from Kyiv/Lviv to Odesa",
         "https://www.google.com/maps/dir/%20%20Kyiv%2FLviv%20/%20Odesa"},
        {places, "..Mavulocate", "https://www.google.com/maps/place/..%20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        SimHarness sim;
        UtteranceState state;
        state.said = c.said;
        // The places case carries the name "Mavu" and runs as a wake command; the others are said
        // inside a conversation.
        const Mode mode = c.rules == places ? Mode::Wake : Mode::Conversation;
        sim.run_rules(c.rules(mode), mode, state);
        EXPECT_EQ(sim.events({"open"}), std::vector<std::string>{std::string("open\t") + c.opened});
    }
}

// A path is put in single quotes unless it holds an apostrophe, in which case double quotes
// surround it. The backslash is doubled in both forms.
TEST(FilmListText, QuotesEachPathAndDoublesBackslashes) {
    EXPECT_EQ(film_list_text({}), "[]");
    EXPECT_EQ(film_list_text({"/Films\\a.mkv", "/It's\\b.mkv"}),
              "['/Films\\\\a.mkv', \"/It's\\\\b.mkv\"]");
}

}  // namespace
}  // namespace mavu::commands
