// Which rule answers an utterance, in which mode, and what it does to the conversation: the
// precedence cases of the identity, translation, web-question and conversation-end families.

#include <gtest/gtest.h>

#include "commands/families.h"
#include "commands/small_talk.h"
#include "core/turn.h"
#include "support/sim_fixture.h"

namespace mavu::commands {
namespace {

struct Case {
    Mode mode;
    const char* said;
    const char* first_words;  ///< what the assistant says first; "" for nothing
    int w_after;              ///< the wake counter after the list, conversation starting at 1
};

// The first spoken text of a trace, or "".
std::string first_spoken(const std::string& trace) {
    const auto at = trace.find("\tsay\t");
    if (at == std::string::npos) return "";
    const auto text = trace.find('\t', at + 5) + 1;
    return trace.substr(text, trace.find('\n', text) - text);
}

TEST(ConversationFamiliesTest, TheFirstRuleInListOrderAnswers) {
    constexpr auto W = Mode::Wake;
    constexpr auto C = Mode::Conversation;
    const Case cases[] = {
        // The wake word alone, and anything with it that no rule took.
        {W, "Mavu", "Hello there", 1},
        {W, "Mavu 5 + 3", "Hello there", 1},
        {W, "Mavu wait", "Hello there", 1},
        {W, "what time is it", "", 0},
        // The three identity questions need no wake word; the others do.
        {W, "what's your name", "My name is Mavu, I'm your voice assistant", 1},
        {W, "who are you", "I'm Mavu, your voice assistant", 1},
        {W, "how do I call you", "You can call me Mavu", 1},
        {W, "who made you", "", 0},
        // Not a translation without "Mavu translate": the languages answer.
        {W, "Mavu do you speak Spanish", "For now, I can speak only English", 1},
        {C, "do you speak French", "", 1},
        {C, "Mavu do you speak French", "For now, I can speak only English", 1},
        // "I" and "ok" inside "Facebook".
        {W, "Mavu I am on Facebook", "This is awesome", 1},
        {C, "Is it good", "This is awesome!", 1},
        {C, "they said hi", "", 1},
        {C, "hey", "Hey there", 1},
        // Late broad rules: encyclopedia before arithmetic, web search before ending words.
        {C, "what is 5 x 3", "Searching through Wikipedia", 1},
        {C, "who made you", "I was made by the developers of Dozev Zavar Zavodedir, the Mavu team",
         1},
        {C, "how do I stop this", "Here is what I found", 1},
        {W, "Mavu how tall is Everest", "Here is what I found", 1},
        // Ending words: wake mode stays, a conversation ends.
        {W, "Mavu goodbye", "Take it easy", 0},
        {W, "Mavu stop", "You can take a look how to turn me off in here", 0},
        {W, "Mavu exit now", "You can take a look how to turn me off in here", 0},
        {W, "Mavu shut up", "Ok", 0},
        {C, "the bus stop", "Turning off", 0},
        {C, "exit", "Goodbye ;)", 0},
        {C, "that was quite good", "One moment", 0},
        {C, "shut up", "Ok", 0},
        {C, "I'm not talking to you", "Ok", 0},
        {W, "Mavu wait a minute", "Ok, I will wait :)", 1},
        {C, "please wait", "Ok, I will wait :)", 1},
        {C, "wait", "", 1},
        // The greeting rules after the ending words.
        {C, "good evening", "Good evening to you too", 1},
        {C, "cool", "Yeah", 1},
        {C, "wow", "Cool", 1},
    };
    for (const auto& c : cases) {
        testing::SimFixture fixture("seed 2\n");
        Families families;
        const auto lists = build_rule_lists(families);
        UtteranceState state;
        state.said = c.said;
        Turn turn(state, fixture.services(), c.mode);
        fixture.run([&] { (c.mode == Mode::Wake ? lists.wake : lists.conversation).run(turn); });
        EXPECT_EQ(first_spoken(fixture.trace()), c.first_words) << c.said;
        // The conversation state once the loop has applied the turn's requests.
        const int w_after = c.mode == Mode::Wake       ? turn.openings()
                            : turn.ends_conversation() ? 0
                                                       : 1;
        EXPECT_EQ(w_after, c.w_after) << c.said;
    }
}

TEST(ConversationFamiliesTest, AgeCountsDaysFromTheFirstVersion) {
    using namespace std::chrono;
    const auto on = [](int y, unsigned m, unsigned d) {
        return platform::LocalTime{local_days{year{y} / month{m} / day{d}}} + hours{23};
    };
    EXPECT_EQ(days_since_first_version(on(2020, 7, 7)), 0);
    EXPECT_EQ(days_since_first_version(on(2020, 7, 8)), 1);
    EXPECT_EQ(days_since_first_version(on(2023, 7, 7)), 1095);
    EXPECT_EQ(days_since_first_version(on(2024, 5, 1)), 1394);
}

}  // namespace
}  // namespace mavu::commands
