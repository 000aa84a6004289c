#pragma once
// The alarm worker: one per alarm, on a task of its own.

#include "core/services.h"

namespace mavu::tasks {

inline constexpr const char* k_alarm_speech =
    "Alarm time is up, wake up! Beep beep beep beep beep beep beep beep";

/// Waits delay_seconds, then shows the notification "Alarm time is up, wake up!" for 10 s, shows
/// the same text in the Output label, speaks the alarm text, waits 2 s and plays the alarm
/// sounds. A negative delay (a time of day already past) ends the worker at once, with no output.
void thread_alarm(Services& io, double delay_seconds);

/// Starts thread_alarm on a task of its own and returns at once.
void start_alarm(Services& io, double delay_seconds);

}  // namespace mavu::tasks
