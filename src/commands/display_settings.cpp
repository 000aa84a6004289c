#include "commands/display_settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <limits>
#include <optional>

#include "base/words.h"
#include "commands/phrase_rules.h"
#include "core/turn.h"
#include "tasks/timer_workers.h"

namespace mavu::commands {
namespace {

// The settings are not switched: their page is opened for the user to flip the switch.
constexpr std::array k_settings_rows = {
    KeyRow{"Mavu&battery saver",
           "battery saver",
           "press win; wait 0.5; type Turn battery saver on or off; wait 0.5; press enter; "
           "press enter",
           "You can now turn on or off battery saver",
           {"Mavu battery saver", "turn on battery saver"}},
    KeyRow{"Mavu&night light",
           "night light",
           "press win; wait 0.5; type night light; wait 0.5; press enter; press enter",
           "You can now control night light",
           {"Mavu night light", "night light on"}},
    KeyRow{"Mavu&Bluetooth",
           "Bluetooth",
           "press win; wait 0.5; type bluetooth; wait 0.5; press enter; press enter",
           "Bluetooth settings are opened",
           {"Mavu open Bluetooth", "turn on Bluetooth"}},
    KeyRow{"Mavu&flight mode",
           "flight mode",
           "press win; wait 0.5; type airplane mode; wait 0.5; press enter; press enter",
           "You can now control airplane mode",
           {"Mavu flight mode", "turn on flight mode"}},
    KeyRow{"Mavu&Wi-Fi",
           "Wi-Fi",
           "press win; wait 0.5; type wi-fi; wait 0.5; press enter; press enter",
           "Wi-Fi settings are opened",
           {"Mavu Wi-Fi settings", "open Wi-Fi"}},
};

// The spoken number as the brightness interface takes it; a number past its range is as
// unreadable as a word.
std::optional<int> spoken_percent(std::string_view said) {
    const auto n = tasks::whole_number(last_word(said));
    if (!n || *n < INT_MIN || *n > INT_MAX) return std::nullopt;
    return static_cast<int>(*n);
}

// The brightness arithmetic is not limited to 0..100 (the reply writes the unlimited value);
// only a sum past what the interface can carry is pinned to its ends, which the backends
// treat as 0 or 100 anyway.
int fade_target(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void fixed_brightness_step(Turn& t, int step, const char* reply) {
    auto& b = *t.io().os.brightness;
    b.fade_to(fade_target(static_cast<long long>(b.current()) + step));
    t.reply(reply + std::to_string(step < 0 ? -step : step));
}

// After the first sentence, a failing brightness interface is answered with its own text.
void spoken_brightness(Turn& t, const char* intro, int sign, const char* reply) {
    const auto n = spoken_percent(t.said());
    if (!n) {
        t.say(k_say_a_number);
        return;
    }
    const std::string number = std::to_string(*n);
    t.say(intro + number);
    try {
        auto& b = *t.io().os.brightness;
        std::string text;
        if (sign == 0) {
            b.fade_to(*n);
            text = reply + number;
        } else {
            const long long target = b.current() + static_cast<long long>(sign) * *n;
            b.fade_to(fade_target(target));
            text = reply + number + "..... Its " + std::to_string(target) + " now";
        }
        t.reply(text);
    } catch (const std::exception& e) {
        t.show(e.what());
        t.say(e.what());
        t.io().log().debug(e.what());
    }
}

enum class VolumeStep { Raise, Lower, Set };

// An optional sign and decimal digits, of any length: the volume module limits a step and
// refuses a level past 0..100 itself.
std::optional<double> spoken_level(std::string_view word) {
    const bool negative = word.starts_with('-');
    if (negative || word.starts_with('+')) word.remove_prefix(1);
    if (word.empty() ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    double value = 0;
    const auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::max();
    return negative ? -value : value;
}

// The reply repeats the last word as it was heard, sign and leading zeros included.
void spoken_volume(Turn& t, VolumeStep step, const char* reply) {
    const std::string word = last_word(t.said());
    const auto n = spoken_level(word);
    if (!n) {
        t.say(k_say_a_number);
        return;
    }
    auto& v = t.io().volume;
    const double level = *n;
    switch (step) {
        case VolumeStep::Raise:
            v.raise_volume(level);
            break;
        case VolumeStep::Lower:
            v.lower_volume(level);
            break;
        case VolumeStep::Set:
            try {
                v.set_volume(level);
            } catch (const winv::VolumeError&) {
                t.say(k_say_a_number);
                return;
            }
            break;
    }
    t.reply(reply + word);
}

}  // namespace

std::string last_word(std::string_view said) {
    auto end = said.size();
    while (end > 0 && is_space(said[end - 1])) --end;
    auto start = end;
    while (start > 0 && !is_space(said[start - 1])) --start;
    return std::string(said.substr(start, end - start));
}

namespace {

// The whole utterance is one of the phrases, after the wake word in wake mode; one rule in
// each mode.
Row whole_phrases(std::initializer_list<std::string_view> phrases, Handler act, Examples examples) {
    std::optional<Pred> wake, conversation;
    for (auto p : phrases) {
        Pred woken = eq("Mavu " + std::string(p));
        wake = wake ? std::move(*wake) || std::move(woken) : std::move(woken);
        conversation = conversation ? std::move(*conversation) || eq(p) : eq(p);
    }
    return {std::move(wake), {std::move(*conversation)}, std::move(act), std::move(examples)};
}

}  // namespace

Run display_settings(Mode m) {
    std::vector<Row> rows = key_rows(k_settings_rows);
    std::vector<Row> spoken = {
        whole_phrases({"increase brightness"},
                      [](Turn& t) { fixed_brightness_step(t, 10, "I increased brightness by "); },
                      {"Mavu increase brightness", "increase brightness"}),
        whole_phrases({"decrease brightness"},
                      [](Turn& t) { fixed_brightness_step(t, -10, "I decreased brightness by "); },
                      {"Mavu decrease brightness", "decrease brightness"}),
        in_both_modes(has("brightness to "),
                      [](Turn& t) {
                          spoken_brightness(t, "Setting brightness to ", 0, "I set brightness to ");
                      },
                      {"Mavu set brightness to 50", "brightness to 80"}),
        in_both_modes(has("increase brightness"),
                      [](Turn& t) {
                          spoken_brightness(t, "Increasing brightness by ", 1,
                                            "I increased brightness by ");
                      },
                      {"Mavu increase brightness by 25", "increase brightness by 10"}),
        each_phrase({"decrease brightness", "degrees brightness"},
                    [](Turn& t) {
                        spoken_brightness(t, "Decreasing brightness by ", -1,
                                          "I decreased brightness by ");
                    },
                    {"Mavu decrease brightness by 20", "degrees brightness by 5"}),
        // The fixed steps are 15 up and 10 down.
        whole_phrases({"increase volume", "increase the volume", "raise volume", "increase sound",
                       "raise sound"},
                      [](Turn& t) {
                          t.io().volume.raise_volume(15);
                          t.reply("I increased volume by 15");
                      },
                      {"Mavu raise volume", "increase the volume"}),
        whole_phrases(
            {"decrease volume", "decrease the volume", "degrees volume", "degrees the volume",
             "lower volume", "decrease sound", "degrees sound", "lower sound"},
            [](Turn& t) {
                t.io().volume.lower_volume(10);
                t.reply("I decreased volume by 10");
            },
            {"Mavu lower volume", "decrease sound"}),
        in_both_modes(
            has_any({"increase volume", "increase sound", "volume up", "volume app"}),
            [](Turn& t) { spoken_volume(t, VolumeStep::Raise, "I increased volume by "); },
            {"Mavu increase volume by 20", "volume up 10"}),
        in_both_modes(
            has_any({"decrease volume", "decrease sound", "volume down"}),
            [](Turn& t) { spoken_volume(t, VolumeStep::Lower, "I decreased volume by "); },
            {"Mavu decrease volume by 20", "volume down 10"}),
        in_both_modes(has("volume to "),
                      [](Turn& t) { spoken_volume(t, VolumeStep::Set, "I set volume to "); },
                      {"Mavu set volume to 40", "volume to 70"}),
        in_both_modes(has("unmute"),
                      [](Turn& t) {
                          t.io().keys.press("volumemute");
                          t.reply("Unmuted, I'm listening you");
                      },
                      {"Mavu unmute", "unmute please"}),
        // Spoken before the key, while it can still be heard.
        {eq("Mavu mute") || wake_and({"mute "}),
         {eq("mute") || has("mute ")},
         [](Turn& t) {
             t.say("Muting, you will not hear me");
             t.io().keys.press("volumemute");
         },
         {"Mavu mute", "mute the sound"}},
    };
    for (auto& row : spoken) rows.push_back(std::move(row));
    return family_run("display, sound and radio settings", m, std::move(rows));
}

}  // namespace mavu::commands
