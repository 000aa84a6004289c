#include "commands/unit_conversion.h"

#include <array>
#include <span>
#include <string_view>

#include "core/text.h"
#include "core/turn.h"
#include "unitconv/unitconv.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// One word list: every entry, in order, is replaced by the replacement.
struct WordList {
    std::span<const std::string_view> entries;
    std::string_view replacement;
};

constexpr std::array k_useless = {"convert"sv};

constexpr std::array k_into_wake = {"into"sv, "to"sv};
constexpr std::array k_m2_wake = {"metre"sv, "meter"sv};
constexpr std::array k_cm_wake = {"centimetres"sv, "centimetre"sv, "centimeters"sv, "centimeter"sv};
constexpr std::array k_kg = {"kilograms"sv, "kilogram"sv};
constexpr std::array k_mg_wake = {"milligrams"sv, "milligram"sv, "miligrams"sv, "miligram"sv};
constexpr std::array k_m3_wake = {"cubic metres"sv, "cubic metre"sv, "cubic meters"sv};
constexpr std::array k_mm_wake = {"millimetres"sv, "millimetre"sv, "millimeters"sv, "millimeter"sv,
                                  "milimetres"sv,  "milimetre"sv,  "milimeters"sv,  "milimeter"sv};

constexpr std::array k_into = {"into"sv};
constexpr std::array k_cm = {"centimetres"sv, "centimetre"sv};
constexpr std::array k_mg = {"milligrams"sv, "milligram"sv};
constexpr std::array k_m3 = {"cubic metres"sv, "cubic metre"sv};
constexpr std::array k_mm = {"millimetres"sv, "millimetre"sv};

// The order of the lists decides the result: in wake mode "to" becomes "in" before anything
// else, so "tons" turns into "inns", and "metre" spellings become "meter" before the unit lists
// look for them.
const std::array<WordList, 8> k_wake_lists = {{
    {k_useless, ""},
    {k_into_wake, "in"},
    {k_m2_wake, "meter"},
    {k_cm_wake, "cm"},
    {k_kg, "kg"},
    {k_mg_wake, "mg"},
    {k_m3_wake, "cubic meter"},
    {k_mm_wake, "mm"},
}};

const std::array<WordList, 7> k_conversation_lists = {{
    {k_useless, ""},
    {k_into, "in"},
    {k_cm, "cm"},
    {k_kg, "kg"},
    {k_mg, "mg"},
    {k_m3, "m3"},
    {k_mm, "mm"},
}};

constexpr std::array k_conversation_phrases = {
    "convert"sv,     "centimeter"sv, "centimetre"sv, " cm "sv,     "cubic meter"sv,
    "cubic metre"sv, " meter "sv,    " metre "sv,    "kilogram"sv, "milligram"sv};

// The answer is spoken at rate 200 and kept for "repeat"; with no answer nothing is spoken and
// the label and "repeat" are emptied.
void convert_said(Turn& t) {
    t.said() = rewrite_units(std::move(t.said()), t.mode());
    unitconv::Hooks hooks;
    hooks.pick = [&t](int n) { return t.io().os.random->below(n); };
    const std::string answer = unitconv::convert(t.said(), hooks).value_or("");
    if (!answer.empty()) t.io().speech.mavu_say(answer, Tone{200});
    t.show(answer);
    t.state().repeat = answer;
}

}  // namespace

std::string rewrite_units(std::string said, Mode mode) {
    const std::span<const WordList> lists = mode == Mode::Wake
                                                ? std::span<const WordList>(k_wake_lists)
                                                : std::span<const WordList>(k_conversation_lists);
    for (const auto& list : lists)
        for (const auto entry : list.entries) replace_all(said, entry, list.replacement);
    return said;
}

Run unit_conversion(Mode mode) {
    // Wake mode wants "Mavu convert" as one phrase, the unit words anywhere beside "Mavu".
    const auto unit_words = std::span(k_conversation_phrases).subspan(1);
    return family_run("unit conversion", mode,
                      {{has("Mavu convert") || with_wake_word(has_any(unit_words)),
                        each_has(k_conversation_phrases),
                        convert_said,
                        {"Mavu convert 5 kilometers to miles", "what is 5 cm in inches",
                         "convert 3 kilogram to pounds"}}});
}

}  // namespace mavu::commands
