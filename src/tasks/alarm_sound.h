#pragma once
// The alarm sound sequence that alarms, timers and reminders end with: every other application
// turned down at once, the master volume raised, the ten Windows alarm sounds, then everything
// put back.

#include <array>
#include <string_view>

#include "core/services.h"

namespace mavu::tasks {

/// The alarm sounds, in the order they are played.
inline constexpr std::array<std::string_view, 10> k_alarm_sounds = {
    "C:/Windows/Media/Alarm01.wav", "C:/Windows/Media/Alarm02.wav", "C:/Windows/Media/Alarm03.wav",
    "C:/Windows/Media/Alarm04.wav", "C:/Windows/Media/Alarm05.wav", "C:/Windows/Media/Alarm06.wav",
    "C:/Windows/Media/Alarm07.wav", "C:/Windows/Media/Alarm08.wav", "C:/Windows/Media/Alarm09.wav",
    "C:/Windows/Media/Alarm10.wav"};

/// Master volume points added while the sounds play.
inline constexpr double k_alarm_volume_boost = 30;

/// Sets every session of the start-up list to 0.1 at once (the assistant's own to 1.0), raises
/// the master volume by 30, plays the ten alarm sounds one after another, lowers the master
/// volume by 30 and sets every session back to 1.0. Runs on the calling thread and returns when
/// the last sound has finished. Never throws: a failure is logged at debug level and ends the
/// sequence at once, so the remaining sounds and the restoring of the volumes are skipped.
void play_alarm_music(Services& io);

}  // namespace mavu::tasks
