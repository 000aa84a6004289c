// Questions about the last search subject and route texts: plain replacement hits letters
// inside words and inside the subject already put in; routes keep "/" between encoded points.

#include "commands/weather_routes.h"

#include <gtest/gtest.h>

#include "commands/films.h"
#include "support/sim_harness.h"

namespace mavu::commands {
namespace {

using testing::SimHarness;

TEST(PronounQuestions, ReplaceEveryPronounWithTheSubjectThenSearch) {
    const struct {
        Mode mode;
        const char* said;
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
        EXPECT_EQ(sim.events({"open", "say"}),
                  std::vector<std::string>{std::string("open\t") + c.opened});
        EXPECT_EQ(state.repeat, "before");
    }
}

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

TEST(RoutePath, EncodesEachPointAndKeepsTheSeparators) {
    EXPECT_EQ(route_path("   London / Paris"), "%20%20%20London%20/%20Paris");
    EXPECT_EQ(route_path("Kyiv UA  / Lviv"), "Kyiv%20UA%20%20/%20Lviv");
    EXPECT_EQ(route_path("a?b#c&d"), "a%3Fb%23c%26d");
    EXPECT_EQ(route_path(""), "");
}

TEST(FilmListText, QuotesEachPathAndDoublesBackslashes) {
    EXPECT_EQ(film_list_text({}), "[]");
    EXPECT_EQ(film_list_text({"/Films\\a.mkv", "/It's\\b.mkv"}),
              "['/Films\\\\a.mkv', \"/It's\\\\b.mkv\"]");
}

}  // namespace
}  // namespace mavu::commands
