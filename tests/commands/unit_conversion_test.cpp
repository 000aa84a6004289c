// Unit conversion commands: the word lists of each mode, and what the rules say and show when
// the whole assistant hears a request (run on the simulated platform).

#include "commands/unit_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/simulate.h"

namespace mavu::commands {
namespace {

// The replacements work on text, not on whole words. "to" becomes "in" inside longer words too, so
// "tons" turns into "inns" and "tonne" into "innne". "into" has to be handled before "to", or it
// would end as "inin". Removing "convert" leaves the blanks from both its sides.
TEST(RewriteUnits, WakeModeLists) {
    const std::pair<const char*, const char*> cases[] = {
        {"Mavu convert 5 kilometres to miles", "Mavu  5 kilometers in miles"},
        {"Mavu convert 2 tons to kilograms", "Mavu  2 inns in kg"},
        {"Mavu convert 5 millimeters to inches", "Mavu  5 mm in inches"},
        {"Mavu convert 3 cubic metres into litres", "Mavu  3 cubic meter in litres"},
        {"Mavu convert 1 tonne to miligrams", "Mavu  1 innne in mg"},
        {"Mavu convert 4 centimetres to milimetres", "Mavu  4 cm in mm"},
    };
    for (const auto& [said, expected] : cases)
        EXPECT_EQ(rewrite_units(said, Mode::Wake), expected) << said;
}

// Here "to" stays as it is and only "into" becomes "in". Spelling matters: "centimetres" is
// shortened to "cm", while "centimeters" and "kilometres" pass unchanged.
TEST(RewriteUnits, ConversationModeLists) {
    const std::pair<const char*, const char*> cases[] = {
        {"convert 5 kilometres to miles", " 5 kilometres to miles"},
        {"convert 2 centimetres to inches", " 2 cm to inches"},
        {"convert 2 centimeters to inches", " 2 centimeters to inches"},
        {"convert 3 cubic metres to litres", " 3 m3 to litres"},
        {"3 cubic meters to litres", "3 cubic meters to litres"},
        {"convert 5 millimetres into centimeters", " 5 mm in centimeters"},
        {"convert 7 milligram to kilogram", " 7 mg to kg"},
        {"convert 2 tons to kilograms", " 2 tons to kg"},
    };
    for (const auto& [said, expected] : cases)
        EXPECT_EQ(rewrite_units(said, Mode::Conversation), expected) << said;
}

// What one utterance made the assistant do.
struct Outcome {
    std::vector<std::string> says;  // "RATE\tTEXT"
    // The first text shown after the utterance; no value means nothing was shown, which differs
    // from an empty text.
    std::optional<std::string> shown;
    std::string state;
};

// Splits at tabs. A trailing empty field is lost, since getline finds nothing after the last tab,
// so callers check the size before reading a field that may be empty.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
    return out;
}

// Runs the script and returns what followed its last utterance, up to the state line.
Outcome outcome_of_last(const std::string& script) {
    // The added dump makes the trace end with the state line that the loop below looks for.
    std::istringstream in(script + "dump\n");
    std::ostringstream out, err;
    EXPECT_EQ(simulate(in, "test.sim", out, err), 0) << err.str();
    std::vector<std::vector<std::string>> lines;
    std::istringstream trace(out.str());
    for (std::string line; std::getline(trace, line);) lines.push_back(fields(line));
    // Walks back from the end to just behind the last "said" line, so what earlier utterances
    // caused is left out.
    std::size_t i = lines.size();
    while (i > 0 && (lines[i - 1].size() < 2 || lines[i - 1][1] != "said")) --i;
    Outcome o;
    for (; i < lines.size(); ++i) {
        const auto& f = lines[i];
        if (f.size() < 2) continue;
        if (f[1] == "say") o.says.push_back(f[2] + "\t" + (f.size() > 3 ? f[3] : ""));
        // Only the first show counts, because the next listen may put up its own prompt before the
        // state line.
        if (f[1] == "show" && !o.shown) o.shown = f.size() > 2 ? f[2] : "";
        if (f[1] == "state") {
            o.state = f[2] + " " + f[4];
            break;
        }
    }
    return o;
}

struct Spoken {
    // Complete script lines, each with "hear" and a line end, or "" for none; the heard text below
    // is given without them.
    const char* before;  // utterances heard first
    const char* heard;
    const char* answer;  // nullptr: nothing spoken, the label emptied
    const char* w;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Spoken. Failures then name the utterance instead of dumping raw bytes.
void PrintTo(const Spoken& s, std::ostream* os) {
    *os << '"' << s.heard << '"';
}

class SpokenConversion : public testing::TestWithParam<Spoken> {};

TEST_P(SpokenConversion, SpeaksAtRate200ShowsAndKeepsTheAnswer) {
    const auto& c = GetParam();
    const Outcome o = outcome_of_last(std::string(c.before) + "hear " + c.heard + "\n");
    const std::string answer = c.answer ? c.answer : "";
    if (c.answer) {
        EXPECT_EQ(o.says, std::vector<std::string>{"200\t" + answer});
    } else {
        EXPECT_TRUE(o.says.empty());
    }
    // Compares an optional with a string: with no answer expected, an empty text must still have
    // been shown, and no show at all fails.
    EXPECT_EQ(o.shown, answer);
    EXPECT_EQ(o.state, std::string(c.w) + " repeat=" + answer);
}

// A first request with the wake word, after which the next utterance is heard in conversation
// mode.
constexpr const char* k_awake = "hear Mavu convert 1 km to m\n";

// Results are rounded to four decimals without trailing zeros: 3.1069, but 3000. A length without
// a target is given in inches, as with "3 centimeter". The request with tons, which the wake list
// rewrites to "2 inns in kg", gets no answer.
INSTANTIATE_TEST_SUITE_P(
    WakeMode, SpokenConversion,
    testing::Values(
        Spoken{"", "Mavu convert 5 kilometres to miles", "5 kilometers = 3.1069 miles", "w=1"},
        Spoken{"", "Mavu convert 10 kilograms into pounds", "10 kilograms = 22.0462 pounds", "w=1"},
        Spoken{"", "Mavu convert 2 tons to kilograms", nullptr, "w=1"},
        Spoken{"", "Mavu convert 5 millimeters to inches", "5 inches = 5 inches", "w=1"},
        Spoken{"", "Mavu how much is 3 cubic metres in litres", "3 cubic meters = 3000 litres",
               "w=1"},
        Spoken{"", "Mavu 5 kilogram in pounds", "5 kilograms = 11.0231 pounds", "w=1"},
        Spoken{"", "Mavu 3 centimeter", "3 centimeters = 1.1811 inches", "w=1"},
        Spoken{"", "Mavu convert 42", nullptr, "w=1"}));

// "5 kilometres to miles" has no answer here though wake mode gives one, because the conversation
// list leaves that spelling alone. A request also works without "convert".
INSTANTIATE_TEST_SUITE_P(
    ConversationMode, SpokenConversion,
    testing::Values(
        Spoken{k_awake, "convert 5 kilometers to miles", "5 kilometers = 3.1069 miles", "w=1"},
        Spoken{k_awake, "convert 5 kilometres to miles", nullptr, "w=1"},
        Spoken{k_awake, "convert 2 centimetres to inches", "2 centimeters = 0.7874 inches", "w=1"},
        Spoken{k_awake, "convert 3 cubic metres to litres", "3 cubic meters = 3000 litres", "w=1"},
        Spoken{k_awake, "3 cubic metres to litres", "3 cubic meters = 3000 litres", "w=1"},
        Spoken{k_awake, "10 kilogram to pounds", "10 kilograms = 22.0462 pounds", "w=1"},
        Spoken{k_awake, "5 milligrams in grams", "5 milligrams = 0.005 grams", "w=1"},
        Spoken{k_awake, "what is 5 cm in inches", "5 centimeters = 1.9685 inches", "w=1"},
        Spoken{k_awake, "2 meter in feet", "2 meters = 6.5617 feet", "w=1"},
        // "metre" is no converter unit: "in" is left as the source.
        Spoken{k_awake, "5 metre in feet", "5 inches = 0.4167 feet", "w=1"}));

TEST(SpokenConversionEdge, WithoutTheWakeWordWakeModeIgnoresIt) {
    const Outcome o = outcome_of_last("hear convert 5 kilometers to miles\n");
    EXPECT_TRUE(o.says.empty());
    EXPECT_EQ(o.shown, "Just say 'Mavu' or 'Hey Mavu'");  // the next listen's prompt
    EXPECT_EQ(o.state, "w=0 repeat=");
}

// Which of the three comparisons comes is not fixed, so each is accepted, and the spoken text must
// then be the one shown.
TEST(SpokenConversionEdge, ANumberAloneGetsAComparison) {
    const Outcome o = outcome_of_last(std::string(k_awake) + "hear convert 42\n");
    const std::vector<std::string> allowed = {
        "42 centimeters is close to the height of a blue penguin",
        "42 °C is about half of the temperature of boiling water",
        "42 meters is around 8 times the length of a white wale"};
    // These two must stop the test on failure, since front() and *o.shown below are undefined on
    // empty values.
    ASSERT_EQ(o.says.size(), 1u);
    ASSERT_TRUE(o.shown);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), *o.shown), allowed.end()) << *o.shown;
    EXPECT_EQ(o.says.front(), "200\t" + *o.shown);
}

}  // namespace
}  // namespace mavu::commands
