/*
 * Turns an utterance into a ringing time or a timer amount and hands it to a worker in tasks;
 * nothing here does the waiting. For an alarm, the digit words become numbers, the numbers a time
 * today, and the worker gets the seconds from now until then. For a timer, fixed phrases are cut
 * out first, then the unit word, and what is left is passed on as text. Both handlers rewrite the
 * turn's said() on the way, so whatever reads it afterwards sees the changed text.
 */
#include "commands/alarms.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <span>

#include "base/words.h"
#include "core/text.h"
#include "core/turn.h"
#include "tasks/alarm_worker.h"

namespace mavu::commands {
namespace {

using namespace std::chrono;
using namespace std::string_view_literals;
using tasks::TimeUnit;

struct UnitWord {
    std::string_view word;
    TimeUnit unit;
};

// Tested in this order; the first one among the utterance's words wins.
constexpr std::array<UnitWord, 11> k_unit_words = {{
    {"sec", TimeUnit::Second},
    {"secs", TimeUnit::Second},
    {"second", TimeUnit::Second},
    {"seconds", TimeUnit::Second},
    {"min", TimeUnit::Minute},
    {"mins", TimeUnit::Minute},
    {"minute", TimeUnit::Minute},
    {"minutes", TimeUnit::Minute},
    {"hrs", TimeUnit::Hour},
    {"hour", TimeUnit::Hour},
    {"hours", TimeUnit::Hour},
}};

// Removed in this order, every occurrence. In a conversation "L" goes too, so every capital L
// of the utterance is lost; the amount rarely has one.
constexpr std::array k_timer_fillers_wake = {"set a timer for"sv, "set the timer for"sv,
                                             "set timer for"sv,   "set a timer"sv,
                                             "set timer"sv,       "Mavu"sv};
// "LP" stands before "L" because the shorter one, removed first, would leave a "P" behind. The
// "for" phrases lead for the same reason: otherwise "for" would stay in the amount.
constexpr std::array k_timer_fillers = {"set a timer for"sv,
                                        "set the timer for"sv,
                                        "set timer for"sv,
                                        "set a timer"sv,
                                        "set timer"sv,
                                        "LP"sv,
                                        "L"sv,
                                        "Mavu"sv};

// The whole word must be ASCII digits, so "7am" and "7.5" are not numbers.
bool all_digits(std::string_view word) {
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return !word.empty();
}

HeardNumber read_number(std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    // A word of zeros alone has nothing left after the strip, so "000" is read as "0".
    const std::string_view text = first == std::string_view::npos ? "0" : digits.substr(first);
    std::uint64_t value = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // With digits only, the one failure left is a number too large, and from_chars then leaves
    // value at 0. Kept so, a thirty-digit number would pass as hour 0; the maximum makes
    // alarm_time refuse it.
    if (ec != std::errc()) value = std::numeric_limits<std::uint64_t>::max();
    return {std::string(text), value};
}

void set_alarm(Turn& t) {
    // The rewrite stays in said: it is what the utterance is remembered as afterwards.
    replace_all(t.said(), ":", " ");
    const auto numbers = alarm_numbers(t.said());
    // Read once: alarm_time takes the date from it and the delay is counted from it, so both
    // belong to the same day even around midnight.
    const auto now = t.io().clock().now();
    platform::LocalTime at;
    try {
        at = alarm_time(now, numbers);
    } catch (const AlarmError& e) {
        t.show(e.what());
        t.reply(k_alarm_failed);
        if (!t.wake()) t.io().log().debug(e.what());
        return;
    }
    const std::string text = "I set alarm for " + alarm_time_text(numbers);
    // A time of day already past gives a negative delay: that alarm never rings, though the
    // reply below has already promised it.
    tasks::start_alarm(t.io(), duration<double>(at - now).count());
    t.io().notices.show_toast("Mavu", text, 10);
    t.show(text);
    t.reply(text);
}

}  // namespace

std::vector<HeardNumber> alarm_numbers(std::string_view said) {
    std::string text(said);
    replace_all(text, ":", " ");
    std::vector<HeardNumber> numbers;
    // The words are views into text, which must stay unchanged until read_number has copied them.
    for (auto word : words_of(text))
        if (all_digits(word)) numbers.push_back(read_number(word));
    return numbers;
}

std::string alarm_time_text(const std::vector<HeardNumber>& numbers) {
    std::string text;
    for (const auto& n : numbers) {
        if (!text.empty()) text += ':';
        text += n.text;
    }
    return text;
}

platform::LocalTime alarm_time(platform::LocalTime now, const std::vector<HeardNumber>& numbers) {
    if (numbers.empty()) throw AlarmError("no hour to set the alarm for");
    const auto hour = numbers[0].value;
    if (hour > 23) throw AlarmError("hour must be in 0..23");
    // The size is tested first, since numbers[1] may not exist. "7" and "7:75" both give 7:00.
    const auto minute = numbers.size() >= 2 && numbers[1].value <= 59 ? numbers[1].value : 0;
    return platform::LocalTime{floor<days>(now)} + hours{hour} + minutes{minute};
}

std::optional<TimerAmount> find_timer_amount(std::string_view said) {
    auto words = words_of(said);
    // The table is the outer loop, so its order decides, not the order of speech: "2 hours 30
    // minutes" finds "minutes" first and gives the amount "2 hours 30".
    for (const auto& unit : k_unit_words) {
        const auto it = std::find(words.begin(), words.end(), unit.word);
        if (it == words.end()) continue;
        words.erase(it);
        std::string amount;
        for (auto w : words) {
            if (!amount.empty()) amount += ' ';
            amount += w;
        }
        return TimerAmount{unit.unit, std::string(unit.word), amount};
    }
    return std::nullopt;
}

void start_timer_worker(Turn& t, TimerCount& timer_count,
                        void (*start_with_unit)(Services&, tasks::TimerJob)) {
    const auto found = find_timer_amount(t.said());
    if (!found) {
        timer_count.set(std::to_string(tasks::k_countdown_amount));
        tasks::start_countdown(t.io());
        return;
    }
    timer_count.set(found->amount);
    t.said() = found->amount;
    start_with_unit(t.io(),
                    tasks::TimerJob{found->unit, found->unit_word, found->amount, t.mode()});
}

Run alarm(Mode mode) {
    return family_run("alarm", mode,
                      {{with_wake_word(has("alarm ")),
                        {has("alarm ")},
                        set_alarm,
                        {"Mavu set an alarm for 7 am", "set an alarm for 6 30"}}});
}

Run timer(TimerCount& timer_count, Mode mode) {
    // The reply comes before anything is parsed: the user hears it whatever the amount.
    const auto set_timer = [&timer_count](Turn& t) {
        // Must run before the unit search, which keeps every word but the unit: "set a timer for 5
        // minutes" is cut to "5 minutes" and then gives "5". The lists differ in length, so spans
        // give both branches one type.
        remove_fillers(t.said(), t.wake() ? std::span<const std::string_view>(k_timer_fillers_wake)
                                          : std::span<const std::string_view>(k_timer_fillers));
        t.reply("I've set it");
        start_timer_worker(t, timer_count, tasks::start_timer);
    };
    return family_run("timer", mode,
                      {{with_wake_word(has("timer ")),
                        {has("timer ")},
                        set_timer,
                        {"Mavu set a timer for 5 minutes", "start a timer for 10 seconds"}}});
}

}  // namespace mavu::commands
