// Reading alarm times and timer amounts, and the alarm, timer and reminder rules.

#include "commands/alarms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "commands/reminders.h"
#include "support/sim_harness.h"

namespace mavu::commands {
namespace {

using namespace std::chrono;
using tasks::TimeUnit;
using testing::SimHarness;

// A time on one fixed day, 1 May 2024, so that computed and expected alarms compare with their
// date and not just their clock time.
platform::LocalTime at(int h, int mi, int s) {
    return platform::LocalTime{local_days{year{2024} / 5 / 1} + hours{h} + minutes{mi} +
                               seconds{s}};
}

struct AlarmCase {
    const char* said;
    const char* text;  ///< the time text of the reply
    int hour, minute;  ///< the alarm time; hour -1: no usable hour
};

// The first number is the hour and the second the minute; a third, as in "1 2 3", shows in the
// text but not in the time. A minute that is absent or out of range counts as 0, while a bad or
// absent hour is an error. The text is built from the numbers, so a leading zero is gone: "7:05"
// reads "7:5".
TEST(AlarmTime, IsReadFromTheNumbersOfTheUtterance) {
    const AlarmCase cases[] = {
        {"set an alarm for 7:30", "7:30", 7, 30},
        {"set alarm for 7", "7", 7, 0},
        {"set alarm for 7:05", "7:5", 7, 5},
        {"set alarm for 07:00", "7:0", 7, 0},
        {"set alarm for 7:75", "7:75", 7, 0},        // no usable minute: on the hour
        {"set alarm for 7:30 p.m.", "7:30", 7, 30},  // no a.m./p.m.
        {"alarm at 1 2 3", "1:2:3", 1, 2},
        {"alarm for 23:59", "23:59", 23, 59},
        {"alarm for 0:0", "0:0", 0, 0},
        {"alarm for 7:30, please", "7", 7, 0},  // "30," is not made of digits only
        {"alarm for 7.30", "", -1, 0},
        {"set alarm for seven thirty", "", -1, 0},
        {"alarm for 24:00", "24:0", -1, 0},
        {"alarm for 99999999999999999999999:10", "99999999999999999999999:10", -1, 0},
        {"alarm for 8:99999999999999999999999", "8:99999999999999999999999", 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Read once and used for both the reply text and the time.
        const auto numbers = alarm_numbers(c.said);
        EXPECT_EQ(alarm_time_text(numbers), c.text);
        const auto now = at(6, 0, 0);
        if (c.hour < 0) {
            // Nothing is left to compare once the hour is refused, so the loop moves on.
            EXPECT_THROW(alarm_time(now, numbers), AlarmError);
            continue;
        }
        EXPECT_EQ(alarm_time(now, numbers), at(c.hour, c.minute, 0));
    }
}

TEST(AlarmTime, IsTodayEvenWhenItHasPassed) {
    const auto numbers = alarm_numbers("alarm for 5:15");
    // The alarm takes its date from now and drops the seconds and the fraction: from 6:00:00.25 it
    // is 5:15:00 of the same day.
    EXPECT_EQ(alarm_time(at(6, 0, 0) + microseconds(250000), numbers), at(5, 15, 0));
}

struct AmountCase {
    const char* said;
    bool found;
    // Not looked at when found is false, and neither are the word and the amount.
    TimeUnit unit;
    const char* word;
    const char* amount;
};

// The order of the unit table decides, not the order in the text: "10 minutes 5 seconds" gives
// seconds and leaves "10 minutes 5". The unit must match a whole word in the same case. What
// remains is joined with single blanks, so "5 minutes please" gives "5 please".
TEST(TimerAmount, TakesOutTheFirstUnitWordOfTheTable) {
    const auto S = TimeUnit::Second, M = TimeUnit::Minute, H = TimeUnit::Hour;
    const AmountCase cases[] = {
        {" 10 seconds", true, S, "seconds", "10"},
        {"5 sec", true, S, "sec", "5"},
        {"5  secs ", true, S, "secs", "5"},
        {"1 second", true, S, "second", "1"},
        {" 2 minutes", true, M, "minutes", "2"},
        {"3 mins", true, M, "mins", "3"},
        {"1 min", true, M, "min", "1"},
        {"1 minute", true, M, "minute", "1"},
        {"1 hour", true, H, "hour", "1"},
        {"2 hrs", true, H, "hrs", "2"},
        {"2\thours", true, H, "hours", "2"},
        {"5 minutes please", true, M, "minutes", "5 please"},
        {"10 minutes 5 seconds", true, S, "seconds", "10 minutes 5"},  // seconds come first
        {"seconds 10 seconds", true, S, "seconds", "10 seconds"},      // first occurrence only
        {"seconds", true, S, "seconds", ""},
        {"0 seconds", true, S, "seconds", "0"},
        {" please", false, S, "", ""},
        {"10 Seconds", false, S, "", ""},  // case-sensitive
        {"10 secondsx", false, S, "", ""},
        {"", false, S, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const auto found = find_timer_amount(c.said);
        // Must stop the test on a mismatch, as the lines below read through the optional.
        ASSERT_EQ(found.has_value(), c.found);
        if (!found) continue;
        EXPECT_EQ(found->unit, c.unit);
        EXPECT_EQ(found->unit_word, c.word);
        EXPECT_EQ(found->amount, c.amount);
    }
}

// Each occurrence that stands alone goes, but the blanks around it stay: " in 10 minutes" keeps
// two in front of the 10. The letters "in" within "inside" or "Ninja" are left alone.
TEST(ReminderFillers, TakeInOnlyAsAWordOfItsOwn) {
    const struct {
        const char* text;
        const char* word;
        const char* left;
    } cases[] = {
        {" in 10 minutes", "in", "  10 minutes"},
        {"in in", "in", " "},
        {"in", "in", ""},
        {"minutes inside in", "in", "minutes inside "},
        {"10 min in\t5", "in", "10 min \t5"},
        {"Ninja", "in", "Ninja"},
    };
    for (const auto& c : cases) {
        // The text is edited in place, so each case works on its own copy.
        std::string s = c.text;
        remove_word(s, c.word);
        EXPECT_EQ(s, c.left) << c.text;
    }
}

// Wake mode drops the name "Mavu" as well, while a conversation keeps it. Blanks beside a removed
// filler stay, and the expected texts spell them out.
TEST(ReminderFillers, AreRemovedInOrder) {
    const struct {
        Mode mode;
        const char* said;
        const char* left;
    } cases[] = {
        {Mode::Conversation, "remind me in 10 seconds", "  10 seconds"},
        {Mode::Conversation, "make a reminder in 2 hours", "  2 hours"},
        {Mode::Conversation, "remind me to call mom in 10 seconds", " call mom  10 seconds"},
        {Mode::Conversation, "Mavu remind me in 5 minutes", "Mavu   5 minutes"},
        {Mode::Wake, "Mavu remind me in 5 minutes", "   5 minutes"},
        {Mode::Wake, "remind me in 1 min Mavu", "  1 min "},
    };
    for (const auto& c : cases) {
        std::string s = c.said;
        remove_reminder_fillers(s, c.mode);
        EXPECT_EQ(s, c.left) << c.said;
    }
}

struct SetCase {
    Mode mode;
    const char* said;
    const char* reply;
    // The text held by the shared TimerCount afterwards; it is "600" where the utterance names no
    // unit.
    const char* timer_count;
    const char* said_after;
};

// The handlers reply, then leave the amount in timer_count and said; the workers they start
// are dropped when the run ends.
TEST(TimerAndReminderRules, ReplyFirstThenKeepTheAmount) {
    const auto W = Mode::Wake, C = Mode::Conversation;
    const SetCase cases[] = {
        {C, "set a timer for 10 seconds", "I've set it", "10", "10"},
        {W, "Mavu set a timer for 2 minutes", "I've set it", "2", "2"},
        {C, "set the timer for 5 minutes please", "I've set it", "5 please", "5 please"},
        {C, "timer for 1 hour", "I've set it", "timer for 1", "timer for 1"},
        {C, "set a timer please", "I've set it", "600", " please"},
        // In a conversation every capital L goes with the fillers.
        {C, "set a timer for 5 minutes Lunch", "I've set it", "5 unch", "5 unch"},
        {W, "Mavu set a timer for 5 minutes Lunch", "I've set it", "5 Lunch", "5 Lunch"},
        {C, "remind me in 10 seconds", "Reminder set", "10", "10"},
        {W, "Mavu remind me in 2 hours", "Reminder set", "2", "2"},
        {C, "remind me to call mom in 10 seconds", "Reminder set", "call mom 10", "call mom 10"},
        {C, "remind me later", "Reminder set", "600", " later"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        SimHarness h;
        TimerCount count;
        // New for each case, so an amount left by one utterance cannot pass for the result of the
        // next.
        UtteranceState state;
        state.said = c.said;
        // Timer and reminder sit in one list and share one count, so the wording of the utterance
        // has to pick the right one.
        RuleList list(c.mode);
        list.add_group("G17", {timer(count, c.mode)});
        list.add_group("G18", {reminder(count, c.mode)});
        // Copied out of the turn, which ends together with the lambda.
        int openings = 0;
        h.run([&] {
            Turn turn(state, h.services(), c.mode);
            list.run(turn);
            openings = turn.openings();
        });
        // Exactly one say event: a second one would mean that both rules answered.
        EXPECT_EQ(h.events({"say"}), std::vector<std::string>{std::string("say\t215\t") + c.reply});
        // The spoken reply is also what a later request to repeat would find.
        EXPECT_EQ(state.repeat, c.reply);
        EXPECT_EQ(count.text(), c.timer_count);
        EXPECT_EQ(state.said, c.said_after);
        EXPECT_EQ(openings, c.mode == Mode::Wake ? 1 : 0);
    }
}

struct AlarmRuleCase {
    Mode mode;
    const char* said;
    // Empty when the rule must not match.
    std::vector<std::string> events;  ///< notify, show, say and log lines
    const char* repeat;               ///< starts as "before"
};

// A usable hour gives notify, show and say, in that order. Without one there is no notification:
// the reason is shown and the apology is spoken, and a conversation logs the reason too. In wake
// mode the same words without "Mavu" match nothing.
TEST(AlarmRule, NotifiesThenRepliesOrApologises) {
    const auto W = Mode::Wake, C = Mode::Conversation;
    const AlarmRuleCase cases[] = {
        {C,
         "set an alarm for 7:30",
         {"notify\tMavu\tI set alarm for 7:30\t10", "show\tI set alarm for 7:30",
          "say\t215\tI set alarm for 7:30"},
         "I set alarm for 7:30"},
        {W,
         "Mavu set alarm for 7:05",
         {"notify\tMavu\tI set alarm for 7:5\t10", "show\tI set alarm for 7:5",
          "say\t215\tI set alarm for 7:5"},
         "I set alarm for 7:5"},
        {C,
         "set alarm for seven thirty",
         {"show\tno hour to set the alarm for", "say\t215\tI can't set alarm, please try again",
          "log\tDEBUG\tno hour to set the alarm for"},
         k_alarm_failed},
        {W,
         "Mavu set alarm for 25:00",
         {"show\thour must be in 0..23", "say\t215\tI can't set alarm, please try again"},
         k_alarm_failed},
        {W, "set alarm for 7:30", {}, "before"},
        {C, "set the alarm", {}, "before"},  // "alarm " needs the space after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Six in the morning on the day that the helper for expected times uses too, so the alarms
        // set here lie ahead.
        SimHarness h("clock 2024-05-01 06:00:00\n");
        UtteranceState state;
        state.said = c.said;
        // A known start value, which shows that an utterance the rule passes over leaves repeat
        // alone.
        state.repeat = "before";
        const auto turn = h.run_rules(alarm(c.mode), c.mode, state);
        // One list for the four kinds, so their order relative to each other is checked too.
        EXPECT_EQ(h.events({"notify", "show", "say", "log"}), c.events);
        EXPECT_EQ(state.repeat, c.repeat);
        // The conditional covers the whole condition: 1 needs both a match and wake mode.
        EXPECT_EQ(turn.openings, !c.events.empty() && c.mode == Mode::Wake ? 1 : 0);
    }
}

// Written by one thread while others read: every read sees one whole value that was written.
TEST(TimerCount, ReadsSeeWholeValuesWhileAnotherThreadWrites) {
    TimerCount count;
    // Equal in length, so a mixed value would show up in its letters; 64 characters are also more
    // than common string types store inline.
    const std::string a(64, 'a'), b(64, 'b');
    // Stored before the readers start, so that even their first read finds one of the two values.
    count.set(a);
    std::atomic<bool> stop = false;
    // Atomic because both readers may count at once.
    std::atomic<int> torn = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                const auto v = count.text();
                if (v != a && v != b) ++torn;
            }
        });
    for (int i = 0; i < 20000; ++i) count.set(i % 2 ? a : b);
    // Has to come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace mavu::commands
