#pragma once
// Alarms for a time of day and timers for an amount of seconds, minutes or hours. The handlers
// parse the utterance and start a worker (src/tasks) that waits, announces and rings.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "commands/timer_count.h"
#include "core/rules.h"
#include "platform/clock.h"
#include "tasks/timer_workers.h"

namespace mavu::commands {

inline constexpr const char* k_alarm_failed = "I can't set alarm, please try again";

/// A number heard in an alarm utterance.
struct HeardNumber {
    std::string text;     ///< plain decimal, no leading zeros ("05" is "5")
    std::uint64_t value;  ///< its value, the largest std::uint64_t when it is larger
};

/// The numbers of an alarm utterance in spoken order: ":" counts as a space and every word made
/// only of the digits 0-9 is one number ("set alarm for 7:05" gives 7 and 5).
std::vector<HeardNumber> alarm_numbers(std::string_view said);

/// All the numbers joined with ":" ("7:5", "7", "7:75").
std::string alarm_time_text(const std::vector<HeardNumber>& numbers);

/// No usable hour for an alarm; what() is the text shown in the Output label.
class AlarmError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Today at the first number's hour and the second number's minute; today at the hour and
/// minute 0 when there is no second number or hour or minute is out of range. Throws AlarmError
/// when there is no number or the hour is above 23.
platform::LocalTime alarm_time(platform::LocalTime now, const std::vector<HeardNumber>& numbers);

/// The amount and unit of a timer or reminder utterance.
struct TimerAmount {
    tasks::TimeUnit unit;
    std::string unit_word;  ///< the unit word found
    std::string amount;     ///< the other words, joined with single spaces
};

/// Splits the text at white space and looks for the unit words in their fixed order ("sec",
/// "secs", "second", "seconds", "min", "mins", "minute", "minutes", "hrs", "hour", "hours"),
/// each compared with whole words; the first one present wins and its first occurrence is taken
/// out. Nothing when no unit word is present.
std::optional<TimerAmount> find_timer_amount(std::string_view said);

/// Sets timer_count and starts the worker for what is left of the utterance: with a unit word,
/// timer_count and said become the amount and start_with_unit is called; without one,
/// timer_count becomes 600 and the plain countdown starts.
void start_timer_worker(Turn& t, TimerCount& timer_count,
                        void (*start_with_unit)(Services&, tasks::TimerJob));

/// The alarm rule: a group of its own (W16 / C16).
Run alarm(Mode mode);
/// The timer rule: a group of its own (W17 / C17).
Run timer(TimerCount& timer_count, Mode mode);

}  // namespace mavu::commands
