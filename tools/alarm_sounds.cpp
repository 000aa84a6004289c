/*
 * Builds the alarm sounds in memory as 16-bit samples, with no input files and no randomness. Each
 * pattern function returns a list of timed tones. render adds those tones into one buffer of
 * doubles, using wave for the timbre and envelope for the loudness, and only then clamps and
 * rounds to integers. make_alarm_sounds walks the k_sounds table and renders one entry per row.
 * Times are in seconds until add_tone turns them into sample positions.
 */
#include "alarm_sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace mavu::tools {
namespace {

// Picks the harmonics in wave; Bell also gets a decay in envelope.
enum class Shape { Sine, Square, Bell };

// One note: a tone that glides from one frequency to another over its length.
struct Tone {
    double start;
    double length;
    double from_hz;
    double to_hz;
    Shape shape;
};

using Pattern = std::vector<Tone>;

constexpr double k_level = 0.5;   // peak of one tone, of full scale
constexpr double k_edge = 0.005;  // fade in and out, against clicks
constexpr double k_tail = 0.1;    // silence after the last tone

double wave(Shape shape, double phase) {
    switch (shape) {
        case Shape::Sine:
            return std::sin(phase);
        case Shape::Square:  // a soft square: the first four odd harmonics
            return (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 +
                    std::sin(7 * phase) / 7) /
                   1.2;
        // The weights 1, 0.3 and 0.1 add up to 1.4, so dividing by it keeps the result within -1
        // to 1.
        case Shape::Bell:  // partials of a small bell
            return (std::sin(phase) + 0.3 * std::sin(2.76 * phase) + 0.1 * std::sin(5.4 * phase)) /
                   1.4;
    }
    return 0;
}

double envelope(const Tone& tone, double t) {
    // The smallest value wins: at t = 0.001 the gain is 0.2, and from 0.005 s after the start to
    // 0.005 s before the end it is 1.
    const double edges = std::min({1.0, t / k_edge, (tone.length - t) / k_edge});
    if (tone.shape != Shape::Bell) return edges;
    // The decay is relative to the tone's length, so any bell falls to about 2% (e^-4) by its end.
    return edges * std::exp(-4 * t / tone.length);
}

// Adds to what mix already holds, so tones may overlap. The start must not be negative, and mix
// must reach past the tone's end, as render ensures.
void add_tone(std::vector<double>& mix, const Tone& tone) {
    const auto first = static_cast<std::size_t>(std::lround(tone.start * k_alarm_rate));
    const auto count = static_cast<std::size_t>(std::lround(tone.length * k_alarm_rate));
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / k_alarm_rate;
        const double hz = tone.from_hz + (tone.to_hz - tone.from_hz) * (t / tone.length);
        mix[first + i] += k_level * envelope(tone, t) * wave(tone.shape, phase);
        // Phase is summed step by step because the frequency moves. Taking sin(2 * pi * hz * t)
        // instead would overshoot: a 400 to 1200 Hz glide would end sounding like 2000 Hz.
        phase += 2 * std::numbers::pi * hz / k_alarm_rate;
    }
}

std::vector<std::int16_t> render(const Pattern& pattern) {
    double end = 0;
    for (const auto& tone : pattern) end = std::max(end, tone.start + tone.length);
    // The tail also absorbs rounding, since start and length are rounded separately in add_tone
    // and may together pass the rounded end by a sample.
    std::vector<double> mix(static_cast<std::size_t>(std::lround((end + k_tail) * k_alarm_rate)));
    for (const auto& tone : pattern) add_tone(mix, tone);
    std::vector<std::int16_t> samples(mix.size());
    std::transform(mix.begin(), mix.end(), samples.begin(), [](double x) {
        // Two overlapping tones can reach full scale together; the clamp keeps any larger sum from
        // overflowing 16 bits.
        return static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767));
    });
    return samples;
}

// count tones, one every `every` seconds, each made by note(i, start).
Pattern repeat(int count, double every, const std::function<Pattern(int, double)>& note) {
    Pattern pattern;
    for (int i = 0; i < count; ++i) {
        const Pattern part = note(i, i * every);
        pattern.insert(pattern.end(), part.begin(), part.end());
    }
    return pattern;
}

Pattern steady(double start, double length, double hz, Shape shape) {
    return {{start, length, hz, hz, shape}};
}

Pattern double_beep() {
    return repeat(4, 0.6, [](int, double t) {
        return Pattern{{t, 0.1, 880, 880, Shape::Sine}, {t + 0.15, 0.1, 880, 880, Shape::Sine}};
    });
}

Pattern rising_sweep() {
    return repeat(4, 0.55, [](int, double t) {
        return Pattern{{t, 0.45, 400, 1200, Shape::Sine}};
    });
}

Pattern warble() {
    return repeat(10, 0.2,
                  [](int i, double t) { return steady(t, 0.2, i % 2 ? 850 : 650, Shape::Sine); });
}

Pattern triple_chirp() {
    return repeat(9, 0.1, [](int i, double t) {
        // Integer division groups the chirps in threes: i = 2 starts at 0.2 s, i = 3 at 0.3 + 0.5
        // = 0.8 s.
        return Pattern{{t + (i / 3) * 0.5, 0.06, 1500, 1800, Shape::Square}};
    });
}

Pattern falling_chime() {
    constexpr double notes[] = {1046.5, 784.0, 659.3, 523.3};
    return repeat(8, 0.3, [&](int i, double t) {
        // Notes last twice their spacing, so neighbours ring together. The second run starts at
        // 1.2 + 0.3 = 1.5 s, just as the first run's last note ends.
        return steady(t + (i / 4) * 0.3, 0.6, notes[i % 4], Shape::Bell);
    });
}

Pattern trill() {
    return repeat(36, 0.04, [](int i, double t) {
        return steady(t + (i / 12) * 0.3, 0.04, i % 2 ? 1250 : 1000, Shape::Sine);
    });
}

Pattern low_buzz() {
    return repeat(5, 0.5, [](int, double t) { return steady(t, 0.3, 220, Shape::Square); });
}

Pattern rising_scale() {
    constexpr double notes[] = {523.3, 587.3, 659.3, 698.5, 784.0, 880.0, 987.8, 1046.5};
    // The index is used directly, so the count must not exceed the number of notes.
    return repeat(8, 0.2, [&](int i, double t) { return steady(t, 0.35, notes[i], Shape::Bell); });
}

Pattern falling_sweep() {
    return repeat(3, 0.75, [](int, double t) { return Pattern{{t, 0.6, 1600, 600, Shape::Sine}}; });
}

// "SOS" in Morse code: dots of one unit, dashes of three, one unit between signs and three
// between letters.
Pattern morse() {
    constexpr double unit = 0.08;
    Pattern pattern;
    double t = 0;
    for (const char* letter : {"...", "---", "..."}) {
        for (const char* sign = letter; *sign; ++sign) {
            const double length = *sign == '.' ? unit : 3 * unit;
            const Pattern tone = steady(t, length, 700, Shape::Sine);
            pattern.insert(pattern.end(), tone.begin(), tone.end());
            t += length + unit;
        }
        // One unit of silence was already added after the last sign, so two more make three.
        t += 2 * unit;
    }
    return pattern;
}

struct SoundRow {
    const char* file;
    Pattern (*pattern)();
};

// Row order is the order of the returned sounds.
constexpr SoundRow k_sounds[] = {
    {"double_beep.wav", double_beep},
    {"rising_sweep.wav", rising_sweep},
    {"warble.wav", warble},
    {"triple_chirp.wav", triple_chirp},
    {"falling_chime.wav", falling_chime},
    {"trill.wav", trill},
    {"low_buzz.wav", low_buzz},
    {"rising_scale.wav", rising_scale},
    {"falling_sweep.wav", falling_sweep},
    {"morse.wav", morse},
};

}  // namespace

std::vector<AlarmSound> make_alarm_sounds() {
    std::vector<AlarmSound> sounds;
    for (const auto& row : k_sounds) sounds.push_back({row.file, render(row.pattern())});
    return sounds;
}

}  // namespace mavu::tools
