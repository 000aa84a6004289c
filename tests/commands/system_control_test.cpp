// The pieces of the system-control families that stand alone: the compact rule notation, the
// list's text form, the random-number range, the choice words, the spoken last word, the speed
// text, draws over wide ranges, and the page scrolling workers.

#include <gtest/gtest.h>

#include <map>

#include "commands/display_settings.h"
#include "commands/lists_games.h"
#include "commands/network_status.h"
#include "commands/phrase_rules.h"
#include "support/sim_harness.h"
#include "tasks/page_scrolling.h"

namespace mavu::commands {
namespace {

// A plain term may stand anywhere in what was said and the terms may come in any order, "=" asks
// for the whole text and "^" for its start; "&" binds tighter than "|". Spaces inside a term
// count: " tab|=tab" takes "close this tab" through the leading space and a bare "tab" through the
// second branch, while "tabs" fits neither.
TEST(Notation, ReadsContainsWholeStartsAndOrOverAnd) {
    const struct {
        const char* notation;
        const char* said;
        bool holds;
    } cases[] = {
        {"Mavu&open&windows ink", "open windows ink Mavu", true},
        {"Mavu&open&windows ink", "open windows ink", false},
        {"=Mavu save", "Mavu save", true},
        {"=Mavu save", "Mavu save it", false},
        {"^say ", "say hi", true},
        {"^say ", "I say hi", false},
        {"Mavu&spin&coin|Mavu&flip&coin", "Mavu flip a coin", true},
        {"Mavu&spin&coin|Mavu&flip&coin", "flip a coin", false},
        {" tab|=tab", "tab", true},
        {" tab|=tab", "close this tab", true},
        {" tab|=tab", "tabs", false},
        {"copy|=Corby", "Corby", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notation(c.notation).holds(c.said), c.holds) << c.notation << " / " << c.said;
    // Only ";" separates entries, so "b&c" stays one notation and the count is three.
    EXPECT_EQ(notation_list("a;b&c; d").size(), 3u);
    EXPECT_TRUE(notation_list("").empty());
    // A term with no text is refused, whether it is missing between two "&" or after "=".
    EXPECT_THROW(notation("a&&b"), std::invalid_argument);
    EXPECT_THROW(notation("="), std::invalid_argument);
}

TEST(KeyRowsTable, RejectsUnknownKeysAndSteps) {
    // A wrong key or step name throws while the table is turned into rules, before any phrase is
    // matched.
    const KeyRow bad_key[] = {{"Mavu", "x", "hotkey win,f5", "r", {}}};
    EXPECT_THROW(key_rows(bad_key), std::invalid_argument);
    const KeyRow bad_step[] = {{"Mavu", "x", "jump 3", "r", {}}};
    EXPECT_THROW(key_rows(bad_step), std::invalid_argument);
    // The second field is the conversation notation; left empty, the row gives a wake rule and no
    // conversation rule.
    const KeyRow wake_only[] = {{"Mavu", "", "press enter", "r", {}}};
    EXPECT_EQ(family_run("t", Mode::Wake, key_rows(wake_only)).rules.size(), 1u);
    EXPECT_TRUE(family_run("t", Mode::Conversation, key_rows(wake_only)).rules.empty());
}

TEST(ListText, QuotesEachItem) {
    EXPECT_EQ(list_text({}), "[]");
    EXPECT_EQ(list_text({"milk", "eggs"}), "['milk', 'eggs']");
    EXPECT_EQ(list_text({" milk "}), "[' milk ']");
    // An item holding a single quote switches to double quotes; one holding both kinds goes back
    // to single quotes and escapes the inner ones.
    EXPECT_EQ(list_text({"it's"}), "[\"it's\"]");
    EXPECT_EQ(list_text({"a 'b' \"c\""}), "['a \\'b\\' \"c\"']");
    EXPECT_EQ(list_text({"back\\slash"}), "['back\\\\slash']");
}

TEST(RandomNumberRange, TwoSmallestNumbersInEitherOrder) {
    const struct {
        const char* said;
        const char* low;
        const char* high;
    } cases[] = {
        {"random number", "1", "100"},
        {"pick a number between 1 and 10", "1", "10"},
        {"pick a number between 10 and 1", "1", "10"},
        {"pick a number between 30 and 20 or 50", "20", "30"},
        {"random number 007 and 9", "7", "9"},
        {"random number 5x and 9 and 12", "9", "12"},  // "5x" is not a number
        // Whole numbers of any size, compared by value, not as text.
        {"random number between 1 and 100000000000000000000", "1", "100000000000000000000"},
        {"random number 99999999999999999999999 and 100000000000000000000000 and 9", "9",
         "99999999999999999999999"},
        {"random number 0 and 000", "0", "0"},
    };
    for (const auto& c : cases) {
        // Equal bounds in a row mark an expected throw: "0" and "000" have the same value, so
        // there are no two different numbers to span.
        if (std::string(c.low) == c.high) {
            EXPECT_THROW(random_number_range(c.said), std::runtime_error) << c.said;
            continue;
        }
        const auto r = random_number_range(c.said);
        EXPECT_EQ(r.low, c.low) << c.said;
        EXPECT_EQ(r.high, c.high) << c.said;
    }
    // No number at all falls back to 1 and 100, but a single value, even one repeated or written
    // with leading zeros, is an error.
    for (const char* bad : {"random number 5", "random number 4 and 4", "random number 04 and 4"})
        EXPECT_THROW(random_number_range(bad), std::runtime_error) << bad;
}

// A random source that replays its draws and records the bounds asked for.
class ScriptedRandom final : public platform::Random {
  public:
    explicit ScriptedRandom(std::vector<int> draws) : m_draws(std::move(draws)) {}
    int below(int n) override {
        bounds.push_back(n);
        // Once the script is used up, the largest value below the bound is returned. Scripted
        // values are handed out unchecked against n, so a case must list draws that fit its
        // bounds.
        const int v = m_draws.empty() ? n - 1 : m_draws.front();
        if (!m_draws.empty()) m_draws.erase(m_draws.begin());
        return v;
    }
    std::vector<int> bounds;

  private:
    std::vector<int> m_draws;
};

// The upper end is exclusive: 1 to 100 has width 99, and a draw of 41 gives 1 + 41 = 42. In the
// twenty-digit case the first three groups spell the width itself and are rejected; the next three
// are padded to nine digits, giving 12000000003000000456, and adding the low end makes it end in
// 457. The last case has width 2 but ends too big for 64 bits, so it draws one digit with bound 10
// and leaves the other draws unused.
TEST(RandomNumberDraw, AnySizeOfRange) {
    const struct {
        const char* low;
        const char* high;
        std::vector<int> draws;
        const char* drawn;
        std::vector<int> bounds;
    } cases[] = {
        // Within 64 bits: one draw of the width, as always.
        {"1", "100", {41}, "42", {99}},
        {"20", "30", {9}, "29", {10}},
        // Width 10^20 - 1, twenty digits: a leading group of two digits, then two of nine;
        // drawn again while not below the width.
        {"1",
         "100000000000000000000",
         {99, 999999999, 999999999, 12, 3, 456},
         "12000000003000000457",
         {100, 1000000000, 1000000000, 100, 1000000000, 1000000000}},
        {"100000000000000000000",
         "100000000000000000002",
         {0, 0, 0},
         "100000000000000000000",
         {10}},
    };
    for (const auto& c : cases) {
        ScriptedRandom random(c.draws);
        EXPECT_EQ(draw_in(random, {c.low, c.high}), c.drawn) << c.low << " " << c.high;
        // Comparing the bounds also fixes how many draws were made, so a missing or extra redraw
        // fails here even if the result is right.
        EXPECT_EQ(random.bounds, c.bounds) << c.low << " " << c.high;
    }
}

TEST(ChoiceOptions, FirstOccurrenceOfEachFillerGoes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(choice_options("Mavu choose between tea and coffee"), (V{"tea", "coffee"}));
    // Only the first "and" is dropped; the second stays and counts as an option of its own.
    EXPECT_EQ(choice_options("choose between tea and coffee and milk"),
              (V{"tea", "coffee", "and", "milk"}));
    EXPECT_EQ(choice_options("make a choice"), V{});
}

TEST(LastWord, IsTheWordAfterTheLastSpace) {
    EXPECT_EQ(last_word("Mavu set brightness to 40"), "40");
    // The trailing space is ignored, as otherwise the last word would be empty.
    EXPECT_EQ(last_word("set volume to 50% "), "50%");
    EXPECT_EQ(last_word(""), "");
}

TEST(MbpsText, DividesByTwoToTheTwentyAndKeepsAPoint) {
    // 48 * 1048576 = 50331648; a whole result still shows its ".0".
    EXPECT_EQ(mbps_text(50331648), "48.0");
    EXPECT_EQ(mbps_text(1048576 * 12.5), "12.5");
    EXPECT_EQ(mbps_text(0), "0.0");
}

class CountingRandom final : public platform::Random {
  public:
    int below(int n) override {
        ++calls;
        return n - 1;  // the largest value every time
    }
    int calls = 0;
};

TEST(DrawBelow, WideRangesStayInRange) {
    CountingRandom r;
    EXPECT_EQ(draw_below(r, 10), 9u);
    // The bound 2^40 doesn't fit the int that below() takes, so the value has to be put together
    // from several draws.
    const std::uint64_t wide = std::uint64_t{1} << 40;
    // The draw below 10 has already been counted, so the count starts afresh.
    r.calls = 0;
    EXPECT_LT(draw_below(r, wide), wide);
    EXPECT_EQ(r.calls, 3);
    EXPECT_THROW(draw_below(r, 0), std::invalid_argument);
}

TEST(PageScrolling, WorkerTurnsTheWheelAThousandTimesAndEnds) {
    testing::SimHarness h;
    tasks::PageScrolling workers;
    h.run([&] {
        workers.start(h.services(), tasks::k_scroll_down);
        // At about ten steps a second, the pace the next test checks, a thousand steps take some
        // 100 seconds of simulated time; 200 let the worker finish without being stopped.
        h.services().clock().sleep(200);
    });
    const auto scrolls = h.events({"scroll"});
    EXPECT_EQ(scrolls.size(), 1000u);
    EXPECT_EQ(scrolls.front(), "scroll\t-3");
    EXPECT_EQ(workers.running(), 0);
}

TEST(PageScrolling, StopAllEndsRunningWorkers) {
    testing::SimHarness h;
    tasks::PageScrolling workers;
    h.run([&] {
        workers.start(h.services(), tasks::k_scroll_up);
        workers.start(h.services(), tasks::k_scroll_down);
        h.services().clock().sleep(1.05);
        workers.stop_all();
        // Workers that missed the stop would add about fifty scrolls each in these five seconds
        // and break the upper limit below.
        h.services().clock().sleep(5);
    });
    EXPECT_EQ(workers.running(), 0);
    // Ten or eleven steps each in the first second, none after the stop.
    const auto scrolls = h.events({"scroll"});
    EXPECT_GE(scrolls.size(), 20u);
    EXPECT_LE(scrolls.size(), 24u);
}

}  // namespace
}  // namespace mavu::commands
