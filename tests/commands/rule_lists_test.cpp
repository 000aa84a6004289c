/*
 * Holds the wake and conversation lists to their expected shape, then runs both on a simulated
 * platform. Group counts and the printed layout guard the structure. The runs hand each list a
 * turn built on an utterance state, then read back what the rules did to the turn, the state and
 * the platform trace.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/families.h"
#include "core/turn.h"
#include "support/sim_fixture.h"

namespace mavu::commands {
namespace {

// The counts agree with the highest labels in the precedence table, W28 and C30.
TEST(RuleListsTest, BothListsHaveTheirGroupsInPlace) {
    Families families;
    const auto lists = build_rule_lists(families);
    EXPECT_EQ(lists.wake.mode(), Mode::Wake);
    EXPECT_EQ(lists.wake.group_count(), 28u);
    EXPECT_EQ(lists.conversation.mode(), Mode::Conversation);
    EXPECT_EQ(lists.conversation.group_count(), 30u);
}

// The whole order of both lists, checked in: a family moved, added or dropped, or a group
// split or merged, fails here. After a deliberate change, put the layout printed below into
// tests/commands/rule_lists.layout.
TEST(RuleListsTest, BothListsLayOutAsTheCheckedInFile) {
    Families families;
    const auto lists = build_rule_lists(families);
    const std::string layout = "wake-mode list\n" + lists.wake.layout() + "\nconversation list\n" +
                               lists.conversation.layout();
    std::ifstream in(MAVU_RULE_LISTS_LAYOUT, std::ios::binary);
    // Stops here so that an unreadable file is not reported as a changed layout.
    ASSERT_TRUE(in) << "cannot read " << MAVU_RULE_LISTS_LAYOUT;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(layout, golden.str()) << "the lists lay out as:\n" << layout;
}

TEST(RuleListsTest, EmptyUtteranceMatchesNoRuleInEitherList) {
    testing::SimFixture fixture;
    Families families;
    const auto lists = build_rule_lists(families);
    for (const RuleList* list : {&lists.wake, &lists.conversation}) {
        UtteranceState state;
        Turn turn(state, fixture.services(), list->mode());
        list->run(turn);
        EXPECT_FALSE(turn.handled());
        EXPECT_EQ(turn.openings(), 0);
        EXPECT_FALSE(turn.ends_conversation());
        EXPECT_EQ(state.said, "");
    }
    // Both passes share the fixture, so one check after the loop covers both lists.
    EXPECT_EQ(fixture.trace(), "");
}

TEST(RuleListsTest, RewriteBetweenGroupsTurnsMisheardScissorsIntoScissors) {
    testing::SimFixture fixture;
    Families families;
    const auto lists = build_rule_lists(families);
    for (const RuleList* list : {&lists.wake, &lists.conversation}) {
        UtteranceState state;
        // Four misheard words in one utterance: each is replaced, and "of eight" stays. The turn
        // works on this state, so the rewrite shows in said after the run.
        state.said = "kisses skeezers excuses pieces of eight";
        Turn turn(state, fixture.services(), list->mode());
        list->run(turn);
        EXPECT_EQ(state.said, "scissors scissors scissors scissors of eight");
    }
}

}  // namespace
}  // namespace mavu::commands
