#pragma once
// The alarm sounds that ship with Mavu, made from tones: ten short patterns, each clearly
// different from the others (beeps, sweeps, a warble, chimes, a trill, a buzz, Morse code).
// make_alarm_sounds writes them to resources/sounds/; the tests check the shipped files
// against them.

#include <cstdint>
#include <string>
#include <vector>

namespace mavu::tools {

inline constexpr unsigned k_alarm_rate = 22050;

struct AlarmSound {
    std::string file;                   ///< "double_beep.wav"
    std::vector<std::int16_t> samples;  ///< mono, k_alarm_rate samples a second
};

/// The ten sounds, in the order of the program's Alarm01 .. Alarm10.
std::vector<AlarmSound> make_alarm_sounds();

}  // namespace mavu::tools
