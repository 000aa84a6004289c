// Clock texts and the date and time rules, run on the simulated clock.

#include "commands/date_time.h"

#include <gtest/gtest.h>

#include "support/sim_harness.h"

namespace mavu::commands {
namespace {

using namespace std::chrono;
using testing::SimHarness;

// Builds the local time directly from calendar fields, with no time zone conversion: at(2024, 5,
// 1, 7, 5, 9) is 07:05:09 on 1 May 2024.
platform::LocalTime at(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return platform::LocalTime{local_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s}};
}

struct ClockTextCase {
    platform::LocalTime when;
    const char* time;
    const char* weekday;
    const char* month;
    const char* year;
    const char* date;
    int days_to_new_year;
};

TEST(ClockTexts, AreReadFromTheLocalTime) {
    // The day count runs to the next 1 January and ignores the time of day: one second before
    // midnight on 31 December still gives 1. On 1 January it is the whole year, 366 in 2024 and
    // 365 in 2023, never 0.
    const ClockTextCase cases[] = {
        {at(2024, 5, 1, 7, 5, 9), "07:05:09", "Wednesday", "May", "2024", "2024-05-01", 245},
        {at(2024, 12, 31, 23, 59, 59), "23:59:59", "Tuesday", "December", "2024", "2024-12-31", 1},
        {at(2024, 1, 1, 0, 0, 0), "00:00:00", "Monday", "January", "2024", "2024-01-01", 366},
        {at(2023, 1, 1, 12, 0, 0), "12:00:00", "Sunday", "January", "2023", "2023-01-01", 365},
        {at(2025, 2, 28, 13, 30, 1), "13:30:01", "Friday", "February", "2025", "2025-02-28", 307},
        {at(2023, 9, 10, 20, 8, 7), "20:08:07", "Sunday", "September", "2023", "2023-09-10", 113},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(time_text(c.when), c.time);
        EXPECT_EQ(weekday_text(c.when), c.weekday);
        EXPECT_EQ(month_text(c.when), c.month);
        EXPECT_EQ(year_text(c.when), c.year);
        EXPECT_EQ(date_text(c.when), c.date);
        EXPECT_EQ(days_until_new_year(c.when), c.days_to_new_year);
    }
}

TEST(ClockTexts, TimeDropsTheFractionOfASecond) {
    // The added 999999 microseconds stop just short of the next second, so rounding instead of
    // cutting would give 07:05:10.
    EXPECT_EQ(time_text(at(2024, 5, 1, 7, 5, 9) + microseconds(999999)), "07:05:09");
}

// One utterance with everything it should cause. An empty events list also means that the turn
// stays unhandled and "repeat" keeps its old text.
struct RuleCase {
    Mode mode;
    const char* said;
    std::vector<std::string> events;  ///< show and say lines, in order; empty: no rule took it
    const char* repeat;               ///< "repeat" afterwards; it starts as "before"
};

// At 2024-12-31 07:05:09, a Tuesday; the speech of the rule runs before the clock moves on.
TEST(DateAndTimeRules, AnswerAndKeepTheReplyByMode) {
    const auto W = Mode::Wake, C = Mode::Conversation;
    // Wake mode needs "Mavu" at the front; at the end it does not count. For time, month, year and
    // date, wake mode keeps the bare value and conversation mode puts "It is " before it, while
    // the weekday and New Year replies are the same in both. The order of events matters as well:
    // the time is shown and then spoken, the date spoken and then shown.
    const RuleCase cases[] = {
        {W, "Mavu what time is it", {"show\t07:05:09", "say\t200\tIt's 07:05:09"}, "07:05:09"},
        {C, "what time is it", {"show\t07:05:09", "say\t200\tIt's 07:05:09"}, "It is 07:05:09"},
        {W, "what time is it", {}, "before"},
        {W, "what time is it Mavu", {}, "before"},
        {W,
         "Mavu what day is it today",
         {"show\tIt is Tuesday", "say\t200\tIt is Tuesday"},
         "It is Tuesday"},
        {W,
         "Mavu which day today",
         {"show\tIt is Tuesday", "say\t200\tIt is Tuesday"},
         "It is Tuesday"},
        {C,
         "what day is it today",
         {"show\tIt is Tuesday", "say\t200\tIt is Tuesday"},
         "It is Tuesday"},
        {C, "which day today", {"show\tIt is Tuesday", "say\t200\tIt is Tuesday"}, "It is Tuesday"},
        {W, "Mavu what month is it now", {"say\t200\tIt's December"}, "December"},
        {W, "Mavu do you know what month it is", {"say\t200\tIt's December"}, "December"},
        {W, "Mavu month today", {"say\t200\tIt's December"}, "December"},
        {C, "what month now", {"say\t200\tIt's December"}, "It is December"},
        {C, "which months right now", {"say\t200\tIt's December"}, "It is December"},
        {C, "the month today", {"say\t200\tIt's December"}, "It is December"},
        {C, "do you know what month it is", {}, "before"},
        {W, "Mavu what year is it now", {"say\t200\t2024"}, "2024"},
        {W, "Mavu the year today", {"say\t200\t2024"}, "2024"},
        {C, "what year now", {"say\t200\t2024"}, "It is 2024"},
        {C, "the year right now", {"say\t200\t2024"}, "It is 2024"},
        {W,
         "Mavu what date is it",
         {"say\t200\tIt's 2024-12-31", "show\t2024-12-31"},
         "2024-12-31"},
        {C,
         "what date is it",
         {"say\t200\tIt's 2024-12-31", "show\t2024-12-31"},
         "It is 2024-12-31"},
        {W, "Mavu how many days till New Year", {"say\t200\t1 days"}, "1 days"},
        {W, "Mavu days until the New Year", {"say\t200\t1 days"}, "1 days"},
        {C, "how many days till the New Year", {"say\t200\t1 days"}, "1 days"},
        {C, "days until New Year", {"say\t200\t1 days"}, "1 days"},
        {C, "days to New Year", {}, "before"},
        // An earlier rule of the group wins: this is a time question.
        {C,
         "what time and what date",
         {"show\t07:05:09", "say\t200\tIt's 07:05:09"},
         "It is 07:05:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Each case gets its own harness, so the trace holds the events of this utterance alone
        // and the clock starts at the same second.
        SimHarness h("clock 2024-12-31 07:05:09\n");
        UtteranceState state;
        state.said = c.said;
        // The marker text makes a rule that leaves "repeat" alone distinguishable from one that
        // sets it.
        state.repeat = "before";
        // The mode is passed twice, once to choose the rules and once for the turn they run in;
        // the two must agree.
        const auto turn = h.run_rules(date_and_time(c.mode), c.mode, state);
        EXPECT_EQ(h.events({"show", "say"}), c.events);
        EXPECT_EQ(state.repeat, c.repeat);
        // Works because each rule in the table shows or says something when it takes an utterance.
        // A rule with no output would need a field of its own here.
        const bool handled = !c.events.empty();
        EXPECT_EQ(turn.handled, handled);
        // An answer in wake mode counts one opening; in conversation mode the count stays 0 even
        // when the utterance is handled.
        EXPECT_EQ(turn.openings, handled && c.mode == Mode::Wake ? 1 : 0);
    }
}

TEST(DateAndTimeRules, SpeakAtRate200AndPutTheUsualRateBack) {
    SimHarness h("clock 2024-12-31 07:05:09\n");
    UtteranceState state;
    state.said = "what year now";
    h.run_rules(date_and_time(Mode::Conversation), Mode::Conversation, state);
    // Read after the rule has finished: 215 is the usual rate, and a rule that left its own 200 in
    // place would slow down later speech.
    EXPECT_EQ(h.services().os.speech->rate(), 215);
}

// The clock is read when the rule runs, not when the conversation began.
TEST(DateAndTimeRules, ReadTheClockWhenTheRuleRuns) {
    // Ten seconds before the month ends, so the 15 seconds of sleep below lead to 00:00:05 on 1
    // February.
    SimHarness h("clock 2024-01-31 23:59:50\n");
    UtteranceState state;
    state.said = "what month now";
    RuleList list(Mode::Conversation);
    // The rules are built before the sleep on purpose. If they read the clock while being built,
    // the answer would be January.
    list.add_group("G", {date_and_time(Mode::Conversation)});
    // The list is run by hand here, not through run_rules, so that the sleep can come between
    // building the rules and running them.
    h.run([&] {
        h.services().clock().sleep(15);
        Turn turn(state, h.services(), Mode::Conversation);
        list.run(turn);
    });
    EXPECT_EQ(h.events({"say"}), std::vector<std::string>{"say\t200\tIt's February"});
}

}  // namespace
}  // namespace mavu::commands
