/*
 * Checks how a RuleList picks and runs handlers for an utterance. Tests build a list from groups
 * and text-rewriting statements, send an utterance through the fixture's run(), and compare the
 * handler names it recorded, sometimes with the handled flag and opening count copied from the
 * turn. A group stops at its first rule that holds; a guarded rule acts while the turn is still
 * unhandled, an unguarded one regardless. Groups and statements take effect in the order they were
 * added, on text that earlier ones may have changed. Later tests cover rules built from table
 * rows, the choice of trigger texts, and match(), which must predict run() without calling
 * handlers.
 */
#include "core/rules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/turn.h"
#include "support/sim_fixture.h"

namespace mavu {
namespace {

// The leading :: is needed: inside namespace mavu, plain testing finds mavu::testing, where
// SimFixture lives.
class RulesTest : public ::testing::Test {
  protected:
    // Runs the list on the utterance; returns the names of the handlers that ran, in order.
    std::vector<std::string> run(const RuleList& list, const std::string& said) {
        // The turn works on this same state, so a rewrite stays readable in state.said after the
        // run. Setting it on each call keeps one run's rewrites out of the next.
        state.said = said;
        // A new turn for each run starts unhandled and with no openings, so a test can run one
        // list several times.
        Turn turn(state, fixture.services(), list.mode());
        ran.clear();
        // If a handler throws, the lines below are skipped and handled and openings keep the
        // values of the previous run.
        list.run(turn);
        handled = turn.handled();
        openings = turn.openings();
        return ran;
    }
    // The handler holds its own copy of the name but writes to ran through this, so a list that
    // uses it must not outlive the fixture.
    Handler note(std::string name) {
        return [this, name](Turn&) { ran.push_back(name); };
    }

    testing::SimFixture fixture;
    UtteranceState state;
    std::vector<std::string> ran;
    // What the last run's turn recorded.
    bool handled = false;
    int openings = 0;
};

TEST_F(RulesTest, PredicatesFollowTheNotation) {
    struct Case {
        Pred pred;
        std::string said;
        bool holds;
    };
    // Captured by reference in the predicates, so they read its value when they are evaluated, not
    // when they are built.
    bool flag = false;
    const std::vector<Case> cases = {
        {has("Mavu"), "hey Mavu there", true},
        {has("mavu"), "hey Mavu there", false},  // case-sensitive
        {has(" cool "), "so cool", false},       // the spaces are part of the text
        {eq("Mavu"), "Mavu", true},
        {eq("Mavu"), "Mavu ", false},
        {starts("say "), "say hello", true},
        {starts("say "), "I say hello", false},
        {has("Mavu") && has("open run command"), "open run command Mavu", true},  // either order
        {has("Mavu say "), "say Mavu hello", false},  // one phrase needs the exact sequence
        {has("a") || (has("b") && has("c")), "a", true},
        {has("a") || (has("b") && has("c")), "b", false},
        {(has("a") || has("b")) && has("c"), "a", false},
        {has("x") && when([&] { return flag; }), "x", false},
        {has(""), "", true},
        {eq(""), "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.pred.holds(c.said), c.holds) << c.said;
        // A list answers from one scan of the utterance; it must agree.
        RuleList list(Mode::Conversation);
        // The list holds this one rule, so one recorded name means it held and none means it did
        // not. The cases with an empty text matter here: has("") must hold in a list even when the
        // utterance has no characters to scan.
        list.add_group("G", {{rule(c.pred, note("held"))}});
        EXPECT_EQ(run(list, c.said).size(), c.holds ? 1U : 0U) << "in a list: " << c.said;
    }
    flag = true;
    EXPECT_TRUE((has("x") && when([&] { return flag; })).holds("x"));
}

TEST_F(RulesTest, FirstHoldingGuardedRuleHandlesAndLaterGuardedRulesDoNothing) {
    RuleList list(Mode::Conversation);
    list.add_group("G1",
                   {{rule(has("alpha"), note("g1 alpha")), rule(has("beta"), note("g1 beta"))}});
    list.add_group("G2", {{rule(has("beta"), note("g2 beta"))}});
    // G1's second rule handles the turn, so the guarded rule of G2 holds too but may not act.
    EXPECT_EQ(run(list, "beta"), std::vector<std::string>{"g1 beta"});
    EXPECT_TRUE(handled);
    EXPECT_EQ(run(list, "alpha beta"), std::vector<std::string>{"g1 alpha"});
    EXPECT_EQ(run(list, "gamma"), std::vector<std::string>{});
    // The earlier runs handled their turns; this one shows that the flag does not carry over.
    EXPECT_FALSE(handled);
}

TEST_F(RulesTest, GroupStopsAtItsFirstHoldingPredicateEvenWhenHandled) {
    RuleList list(Mode::Conversation);
    list.add_group("G1", {{rule(has("a"), note("first"))}});
    // "a" holds for the guarded rule of G2, which may not act; the unguarded rule after it in
    // the same chain is never tested.
    list.add_group("G2",
                   {{rule(has("a"), note("guarded")), unguarded(has("a"), note("unguarded"))}});
    // A new group starts a new chain, so this rule is reached although the chain of G2 ended
    // early.
    list.add_group("G3", {{unguarded(has("a"), note("unguarded in its own group"))}});
    EXPECT_EQ(run(list, "a"), (std::vector<std::string>{"first", "unguarded in its own group"}));
}

TEST_F(RulesTest, UnguardedRulesRunWheneverTheyHoldAndNeverCount) {
    RuleList list(Mode::Wake);
    list.add_group("outcome", {{unguarded(has("rock"), note("outcome"))}});
    list.add_group("bare", {{rule(has("Mavu"), note("hello there"))}});
    // The guarded greeting still runs after the outcome, which shows that an unguarded handler
    // does not mark the turn as handled.
    EXPECT_EQ(run(list, "Mavu rock"), (std::vector<std::string>{"outcome", "hello there"}));
    EXPECT_TRUE(handled);
    EXPECT_EQ(openings, 1);  // only the guarded handler asked for it
}

TEST_F(RulesTest, WakeModeHandlersEnterConversationUnlessTheyKeepTheMode) {
    RuleList wake(Mode::Wake);
    wake.add_group(
        "G", {{rule(has("goodbye"), note("bye"), After::KeepMode), rule(has("Mavu"), note("hi"))}});
    // Both rules hold for this text. The goodbye rule comes first and ends the chain, so the
    // greeting never asks for an opening; in the other order the count would be 1.
    run(wake, "Mavu goodbye");
    EXPECT_EQ(openings, 0);
    run(wake, "Mavu");
    EXPECT_EQ(openings, 1);

    // The same guarded rule in a conversation list handles the turn but asks for no opening: the
    // mode decides, not the rule.
    RuleList conversation(Mode::Conversation);
    conversation.add_group("G", {{rule(has("Mavu"), note("hi"))}});
    run(conversation, "Mavu");
    EXPECT_TRUE(handled);
    EXPECT_EQ(openings, 0);
}

TEST_F(RulesTest, StatementRewritesForEveryLaterRuleHandledOrNot) {
    RuleList list(Mode::Conversation);
    std::string seen;
    list.add_group("before", {{rule(has("pieces"), note("before"))}});
    list.add_statement("rewrite", [](std::string& said) {
        for (const char* f : {"kisses", "skeezers", "excuses", "pieces"}) {
            // The search starts again from the beginning after each replacement. It ends because
            // "scissors" contains none of the four words; a replacement that contained one would
            // loop forever.
            for (auto p = said.find(f); p != std::string::npos; p = said.find(f))
                said.replace(p, std::string(f).size(), "scissors");
        }
    });
    // Unguarded, because the "before" group has already handled the turn and a guarded rule could
    // not record what it sees.
    list.add_group("after", {{unguarded(has("scissors"), [&](Turn& t) { seen = t.said(); })}});
    EXPECT_EQ(run(list, "pieces of eight"), std::vector<std::string>{"before"});
    EXPECT_EQ(seen, "scissors of eight");
    EXPECT_EQ(state.said, "scissors of eight");
}

TEST_F(RulesTest, HandlersSeeTheTextEarlierHandlersRewrote) {
    RuleList list(Mode::Conversation);
    // Unguarded, so the turn is left unhandled for the guarded rule that follows. That rule holds
    // for "y" but not for the original "x", so a result kept from scanning the first text would
    // miss it.
    list.add_group("rewrite", {{unguarded(has("x"), [](Turn& t) { t.said() = "y"; })}});
    list.add_group("sees", {{rule(eq("y"), note("saw y"))}});
    EXPECT_EQ(run(list, "x"), std::vector<std::string>{"saw y"});
}

TEST_F(RulesTest, AFailingHandlerEndsTheListRun) {
    RuleList list(Mode::Conversation);
    list.add_group("fails", {{rule(has("a"), [](Turn&) { throw std::runtime_error("boom"); })}});
    list.add_group("later", {{unguarded(has("a"), note("later"))}});
    // The turn is built by hand here, so the utterance has to be put into the state first, as
    // run() does.
    state.said = "a";
    Turn turn(state, fixture.services(), list.mode());
    // The exception reaches the caller of the list; it is not swallowed to let the next group go
    // on, even though that group's rule is unguarded.
    EXPECT_THROW(list.run(turn), std::runtime_error);
    EXPECT_TRUE(ran.empty());
}

TEST_F(RulesTest, RunsOfOneGroupFormOneChain) {
    RuleList list(Mode::Conversation);
    list.add_group("G", {{rule(has("a"), note("first run"))},
                         {rule(has("a"), note("second run")), rule(has("b"), note("b"))}});
    EXPECT_EQ(list.group_count(), 1u);
    EXPECT_EQ(list.rule_count(), 3u);
    // The chain crosses the border between runs: "a" in the first run ends it before the second
    // run is tested, while "b" below passes through the first run to the last rule.
    EXPECT_EQ(run(list, "a b"), std::vector<std::string>{"first run"});
    EXPECT_EQ(run(list, "b"), std::vector<std::string>{"b"});
}

TEST_F(RulesTest, FamilyRowsMakeOneWakeRuleAndAConversationRunEach) {
    // A row gives a wake-mode predicate, a list of conversation predicates, the handler, examples
    // and optionally what happens to the mode. Row 1 has no wake predicate and row 2 no
    // conversation predicates, so each is absent from one of the lists.
    const auto rows = [this] {
        return std::vector<Row>{
            {with_wake_word(has("lock")),
             {has("lock device"), eq("lock")},
             note("lock"),
             {"Mavu lock it", "lock device now", "lock"}},
            {{}, {has("only talking")}, note("conversation only"), {"only talking"}},
            {has("Mavu bye"), {}, note("bye"), {"Mavu bye"}, After::KeepMode},
        };
    };
    RuleList wake(Mode::Wake);
    wake.add_group("W", {family_run("keys", Mode::Wake, rows())});
    RuleList conversation(Mode::Conversation);
    conversation.add_group("C", {family_run("keys", Mode::Conversation, rows())});
    // Wake mode takes one rule each from rows 0 and 2. Conversation mode takes one rule per
    // predicate: two from row 0 and one from row 1.
    EXPECT_EQ(wake.rule_count(), 2u);
    EXPECT_EQ(conversation.rule_count(), 3u);

    EXPECT_EQ(run(wake, "lock it Mavu"), std::vector<std::string>{"lock"});
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(run(wake, "Mavu bye"), std::vector<std::string>{"bye"});
    EXPECT_EQ(openings, 0);
    EXPECT_EQ(run(wake, "only talking Mavu"), std::vector<std::string>{});
    EXPECT_EQ(run(conversation, "lock"), std::vector<std::string>{"lock"});
    // The text neither contains "lock device" nor equals "lock", so row 0 does not hold without
    // the wake word.
    EXPECT_EQ(run(conversation, "lock it"), std::vector<std::string>{});
    EXPECT_EQ(run(conversation, "only talking"), std::vector<std::string>{"conversation only"});
    EXPECT_EQ(run(conversation, "Mavu bye"), std::vector<std::string>{});

    // Each list names every row it has once, with the examples said in its mode; a hit names
    // its row.
    const auto listed = [](const RuleList& list) {
        std::vector<std::string> out;
        for (const auto& row : list.rows()) {
            std::string line = row.group + " " + row.family + " " + std::to_string(row.row) + ":";
            for (const auto& example : row.examples) line += " [" + example + "]";
            out.push_back(line);
        }
        return out;
    };
    // Numbers are positions in the table, not in the list, so the wake list skips from 0 to 2. Row
    // 0 appears once in the conversation list although it makes two rules there.
    EXPECT_EQ(listed(wake),
              (std::vector<std::string>{"W keys 0: [Mavu lock it]", "W keys 2: [Mavu bye]"}));
    EXPECT_EQ(listed(conversation), (std::vector<std::string>{"C keys 0: [lock device now] [lock]",
                                                              "C keys 1: [only talking]"}));
    EXPECT_EQ(conversation.match("lock").at(0).row, 0u);
    EXPECT_EQ(conversation.match("only talking").at(0).row, 1u);
    // The second rule of the wake list still reports row 2, its place in the table.
    EXPECT_EQ(wake.match("Mavu bye").at(0).row, 2u);
}

// Only a whole leading word counts. "lock it Mavu" is classed as conversation, although a
// with_wake_word predicate holds for it in a wake list.
TEST(RuleExamples, BeginningWithTheWakeWordIsSaidInWakeMode) {
    EXPECT_EQ(example_mode("Mavu lock it"), Mode::Wake);
    EXPECT_EQ(example_mode("Mavu"), Mode::Wake);
    EXPECT_EQ(example_mode("lock it Mavu"), Mode::Conversation);
    EXPECT_EQ(example_mode("Mavuland"), Mode::Conversation);
    EXPECT_EQ(example_mode("open VMavu player"), Mode::Conversation);
}

TEST_F(RulesTest, AnAndRuleIsEvaluatedOnThePartTheFewestRulesShare) {
    // The wake word is in every wake-mode row: as the trigger it would have every row
    // evaluated for any utterance that names the assistant.
    const bool game_on = true;
    struct Case {
        Pred wake;
        std::vector<std::string> triggers;
    };
    // Six rows name "Mavu", so a rarer part is preferred wherever there is one. An "or" part needs
    // each of its alternatives as a trigger, since either can make it hold. A when() has no text
    // to look for: beside a text it leaves that text as the trigger, and alone it gives an empty
    // list.
    const std::vector<Case> cases = {
        {wake_and({"lights"}), {"lights"}},
        {with_wake_word(has("music") || has("song")), {"music", "song"}},
        {wake_and({"stop", "timer"}), {"stop"}},  // "timer" is in two rows
        {has("timer") && has("Mavu"), {"timer"}},
        {has("Mavu") && when([&] { return game_on; }), {"Mavu"}},
        {has("left") && has("right"), {"left"}},  // a tie keeps the first part
        {eq("Mavu"), {"Mavu"}},
        {when([&] { return game_on; }), {}},
    };
    // Each case becomes one row with a wake predicate, hence one rule, so the index of a case is
    // also the index of its rule in the list.
    std::vector<Row> rows;
    for (std::size_t i = 0; i < cases.size(); ++i)
        rows.push_back(Row{cases[i].wake, {}, note("row " + std::to_string(i)), {}});
    RuleList list(Mode::Wake);
    list.add_group("W", {family_run("table", Mode::Wake, rows)});
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(list.trigger_texts(i), cases[i].triggers) << "row " << i;

    // What runs stays what the predicates say.
    for (const auto& [said, first] : std::vector<std::pair<std::string, std::string>>{
             {"Mavu lights", "row 0"},
             {"Mavu a song", "row 1"},
             {"stop the timer Mavu", "row 2"},
             {"timer Mavu", "row 3"},
             {"Mavu", "row 4"},
             {"left or right", "row 5"},
             {"lights", "row 7"},
         }) {
        const auto ran_rows = run(list, said);
        // Stops the test here if nothing ran, because front() on an empty vector is undefined. For
        // "lights", row 0 has its trigger but lacks the wake word, so the rule without a trigger,
        // row 7, must still be tried.
        ASSERT_FALSE(ran_rows.empty()) << said;
        EXPECT_EQ(ran_rows.front(), first) << said;
    }
}

TEST_F(RulesTest, MatchNamesTheRulesThatWouldActWithoutRunningThem) {
    RuleList list(Mode::Wake);
    // Qualified because the gtest base class has a member named Run, which the plain name would
    // find first inside a test body.
    list.add_group("W1", {mavu::Run("outcome", {unguarded(has("rock"), note("outcome"))})});
    list.add_group(
        "W2", {pending("still to come"), mavu::Run("greeting", {rule(has("Mavu"), note("hi"))})});
    list.add_statement("rewrite", [](std::string& said) { said = "Mavu rock"; });
    list.add_group("W3", {mavu::Run("later", {rule(has("Mavu"), note("later")),
                                              unguarded(has("rock"), note("x"))})});
    list.add_group("W4", {mavu::Run("late outcome", {unguarded(has("rock"), note("late"))})});

    // The hits are the unguarded outcome, the greeting that would handle the turn, and the late
    // outcome, which acts although the turn would be handled by then.
    const auto hits = list.match("rock Mavu");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].group + "/" + hits[0].family, "W1/outcome");
    EXPECT_EQ(hits[0].guard, Guard::Unguarded);
    EXPECT_EQ(hits[1].group + "/" + hits[1].family, "W2/greeting");
    EXPECT_EQ(hits[1].guard, Guard::Guarded);
    // W3's guarded rule holds first and may not act, so its chain ends there.
    EXPECT_EQ(hits[2].group + "/" + hits[2].family, "W4/late outcome");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(
        list.layout(),
        "W1: outcome\nW2: still to come, greeting\n-: rewrite\nW3: later\nW4: late outcome\n");
    // One text per rule in list order, with repeats kept. The pending entry adds a name to the
    // layout but no rule, so it has no text here.
    EXPECT_EQ(list.predicate_texts(),
              (std::vector<std::string>{"rock", "Mavu", "Mavu", "rock", "rock"}));
}

TEST_F(RulesTest, MatchNamesTheRulesThatRunWouldRunInTheSameOrder) {
    // Statements that rewrite, one that leaves the text alone, and groups that a rewrite opens
    // or closes: run() and match() must take the same rules for every utterance. Each handler
    // notes its group and family, as match() names them.
    RuleList list(Mode::Wake);
    // Takes the rules by value and gives each a handler that records the group and family, so the
    // handler passed in is just a placeholder.
    const auto family = [this](std::string group, std::string name, std::vector<Rule> rules) {
        for (auto& r : rules) r.act = note(group + " " + name);
        return mavu::Run(name, std::move(rules));
    };
    const Handler none;
    list.add_group("W1", {family("W1", "outcome", {unguarded(has("rock"), none)})});
    list.add_group("W2", {family("W2", "greeting", {rule(eq("Mavu"), none)})});
    list.add_statement("no change", [](std::string& said) { said += ""; });
    list.add_group("W3", {family("W3", "pieces", {rule(has("pieces"), none)})});
    // The loop ends because "scissors" does not contain "pieces"; the 6 is the length of "pieces".
    list.add_statement("rewrite", [](std::string& said) {
        for (auto p = said.find("pieces"); p != std::string::npos; p = said.find("pieces"))
            said.replace(p, 6, "scissors");
    });
    list.add_group("W4", {family("W4", "scissors",
                                 {unguarded(has("scissors"), none), rule(has("Mavu"), none)})});
    list.add_group("W5", {family("W5", "late", {rule(starts("Mavu") || has("rock"), none)})});
    // For "Mavu pieces", W3 handles the turn, the rewrite then opens W4's unguarded rule, and W5
    // holds but is blocked. For "Mavu scissors", W3 does not hold, so W5 is free to act after W4.
    for (const std::string said : {"Mavu", "rock", "pieces", "Mavu pieces", "rock pieces Mavu",
                                   "scissors", "Mavu rock", "Mavu scissors", "nothing", ""}) {
        std::vector<std::string> matched;
        // These handlers leave the text alone. match() runs no handler, so it could not follow a
        // rewrite made inside one, and the two results could differ.
        for (const auto& hit : list.match(said)) matched.push_back(hit.group + " " + hit.family);
        EXPECT_EQ(run(list, said), matched) << said;
    }
}

TEST_F(RulesTest, RunReportsEachActingRuleBeforeItsHandler) {
    // These handlers show text instead of using note(), so that their output lands in the same
    // trace as the rule lines and the order of the two can be compared.
    RuleList list(Mode::Wake);
    list.add_group(
        "W1",
        {mavu::Run("outcome", {unguarded(has("rock"), [this](Turn& t) { t.show("outcome"); })})});
    list.add_group("W2",
                   {mavu::Run("greeting", {rule(has("Mavu"), [](Turn& t) { t.show("hi"); })})});
    run(list, "Mavu rock");
    // The whole trace is compared, so an extra traced line would also fail the test. The times
    // stay at 0.000 because nothing here advances the simulated clock.
    EXPECT_EQ(fixture.trace(),
              "0.000\trule\tW1\toutcome\tunguarded\n0.000\tshow\toutcome\n"
              "0.000\trule\tW2\tgreeting\tguarded\n0.000\tshow\thi\n");
}

}  // namespace
}  // namespace mavu
