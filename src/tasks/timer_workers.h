#pragma once
// Timer, reminder and plain countdown workers. Each runs on a task of its own, waits only
// through the platform clock (so the simulation runs it on virtual time), announces itself and
// ends after the alarm sound sequence. A worker cannot be listed, changed or cancelled.

#include <optional>
#include <string>
#include <string_view>

#include "core/rules.h"
#include "core/services.h"

namespace mavu::tasks {

enum class TimeUnit { Second, Minute, Hour };

/// The amount of a timer or reminder set without a unit word: a ten-minute countdown in seconds.
inline constexpr int k_countdown_amount = 600;

/// How long counting to the amount takes, in one-second ticks of the unit.
/// - Second: one tick per second counted.
/// - Minute: a seconds counter wraps at 60 and advances the minutes: 60 ticks a minute.
/// - Hour: the minute counter that has reached 60 goes back to 0 and advances the hours only on
///   the next tick, while the seconds keep counting, so N hours (N >= 1) take N * 3600 + 1 ticks.
/// An amount of 0 is reached at once in every unit.
double counting_seconds(TimeUnit unit, long long amount);

/// The amount read as a whole number: an optional sign and decimal digits, nothing else.
/// Nothing when the text is not one or does not fit.
std::optional<long long> whole_number(std::string_view text);

/// Waits initial_wait seconds, then the counting_seconds of the amount. Returns false right
/// after the initial wait, having counted nothing, when the amount is not a whole number or is
/// below 0 (a count that would never reach it). The amount is fixed when the count starts, so
/// the count is a few long waits (a day at most each) rather than a wake-up every second.
bool count_to(platform::Clock& clock, TimeUnit unit, std::string_view amount, double initial_wait);

/// What a timer or reminder was set for. The worker keeps its own copy: a later timer or
/// reminder changes the program-wide timer_count, never an older worker's amount.
struct TimerJob {
    TimeUnit unit = TimeUnit::Second;
    std::string unit_word;           ///< the unit word heard ("sec", "minutes", ...)
    std::string amount;              ///< the words left once the unit word was taken out
    Mode mode = Mode::Conversation;  ///< the mode it was set in; it decides the announcement
};

inline constexpr const char* k_alarm_up = "Alarm time is up, wake up!";
inline constexpr const char* k_timer_up_wake = "Timer is up!";
inline constexpr const char* k_time_is_up = "Time is up, beep beep beep beep beep beep beep beep";
inline constexpr const char* k_your_reminder = "Your reminder";
inline constexpr const char* k_seventeen_beeps =
    "Beep beep beep beep beep beep beep beep beep beep beep beep beep beep beep beep beep";

/// The timer worker: counts, then announces. Set in wake mode: notification "Timer is up!"
/// for 5 s; in conversation mode: "Alarm time is up, wake up!" for 10 s, shown twice for the
/// unit word "sec". Each notification is followed by "Alarm time is up, wake up!" in the Output
/// label; then "Time is up, beep ..." is spoken and the alarm sounds play. An amount that is not
/// a whole number of 0 or more ends the worker with no output. Blocks its thread throughout.
void timer_worker(Services& io, const TimerJob& job, double initial_wait);

/// The reminder worker: counts, then speaks "I am reminding you that" + amount + "seconds
/// ended" / "minutes ended" / "hours ended" (no spaces between the pieces) and plays the alarm
/// sounds. No notification, no label. Ends with no output on an amount that is not a whole
/// number of 0 or more.
void reminder_worker(Services& io, const TimerJob& job, double initial_wait);

/// The plain countdown worker (a timer or reminder without a unit word): 600 ticks, then
/// "Your reminder", seventeen beeps and the alarm sounds.
void countdown_worker(Services& io, double initial_wait);

/// Each starts its worker on a task of its own with the initial wait of 1 s and returns at once.
void start_timer(Services& io, TimerJob job);
void start_reminder(Services& io, TimerJob job);
void start_countdown(Services& io);

}  // namespace mavu::tasks
