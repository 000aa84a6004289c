// The converter end to end: request text in, answer (or no answer) out, and the steps it is
// built from.

#include "unitconv/unitconv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "unitconv/request_text.h"
#include "unitconv/tables.h"

namespace mavu::unitconv {
namespace {

// One request with its exact answer; nullopt means that the converter must give none.
struct Case {
    const char* input;
    std::optional<std::string> answer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be printed as raw bytes instead of its request.
void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class Convert : public testing::TestWithParam<Case> {};

// Calls convert without hooks, so a row holding just a number with a fitting comparison, such as
// "42", has no fixed answer here. Those belong in Comparisons, which sets the picker.
TEST_P(Convert, Answers) {
    EXPECT_EQ(convert(GetParam().input), GetParam().answer);
}

// A comma is a decimal mark, so "5,000 m" is 5 meters. In "5 mm in inches" the word "mm" is no
// token, which leaves "in" to be read as inches: 5 inches = 5 inches. "5 ounces" and "1 ounce"
// differ because the two words list their base units in opposite orders, and the suggested target
// follows the first one that has a target.
const Case k_worked_examples[] = {
    {"42 km to miles", "42 kilometers = 26.0976 miles"},
    {"how many miles in 42 km", "42 kilometers = 26.0976 miles"},
    {"100 c to f", "100°C = 212°F"},
    {"-40 c to f", "40°C = 104°F"},
    {"1 kg to pounds", "1 kilogram = 2.2046 pounds"},
    {"5 oz to g", "5 ounces = 141.7476 grams"},
    {"5 ounces", "5 US fluid ounces = 147.8676 millilitres"},
    {"1 ounce", "1 ounce = 28.3495 grams"},
    {"100 km", "100 kilometers = 62.1371 miles"},
    {"10 m2 to ft2", "10 square meters = 107.6391 square feet"},
    {"5 in to cm", "5 inches = 12.7 centimeters"},
    {"5 km in", "5 kilometers = 196850.3937 inches"},
    {"1,5 km to m", "1.5 kilometers = 1500 meters"},
    {"5,000 m to km", "5 meters = 0.005 kilometers"},
    {"1 inch to miles", "1 inch = 0 miles"},
    {"5 m to y", std::nullopt},
    {"5 kelvin", std::nullopt},
    {"5 to km", std::nullopt},
    // What the conversion commands hand over (the commands' own tests show the rewriting).
    {" 2 cm to inches", "2 centimeters = 0.7874 inches"},
    {"Mavu  5 mm in inches", "5 inches = 5 inches"},
    {" 3 m3 to litres", "3 cubic meters = 3000 litres"},
    {"Mavu  5 kilometers in miles", "5 kilometers = 3.1069 miles"},
    {"Mavu  2 inns in kg", std::nullopt},
    {" 5 kilometres to miles", std::nullopt},
    {"Mavu  42", std::nullopt},
};
// Rows are numbered by position in the test names, so inserting one shifts the names of those
// after it.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, Convert, testing::ValuesIn(k_worked_examples));

// Results are rounded to four decimals: 1e-5 m is 1e-8 km and shows as 0. Powers scale with the
// exponent, so 2 cubic feet are 2 * 12 * 12 * 12 = 3456 cubic inches. Temperatures need an offset
// as well as a factor: 0°F gives (0 - 32) * 5 / 9 = -17.7778°C.
const Case k_forms[] = {
    // Squares and cubes in every spelling.
    {"10 m^2 to ft2", "10 square meters = 107.6391 square feet"},
    {"10 m ** 2 to sq ft", "10 square meters = 107.6391 square feet"},
    {"10 m²", "10 square meters = 107.6391 square feet"},
    {"3 m³ to l", "3 cubic meters = 3000 litres"},
    {"2 ft3 to cubic inches", "2 cubic feet = 3456 cubic inches"},
    {"1 square miles to sq km", "1 square mile = 2.59 square kilometers"},
    {"1 cubic mile", "1 cubic mile = 4.1682 cubic kilometers"},
    {"1 cubic yard to cubic feet", "1 cubic yard = 27 cubic feet"},
    // Case, white space and a number glued to its unit.
    {"  5 KM TO MILES \t", "5 kilometers = 3.1069 miles"},
    {"5km to mi", "5 kilometers = 3.1069 miles"},
    // Singular on both sides, integral and fractional results.
    {"3 feet to yards", "3 feet = 1 yard"},
    {"1.0 kg to g", "1 kilogram = 1000 grams"},
    {"0.5 kg to g", "0.5 kilograms = 500 grams"},
    {"1 tbsp to tsp", "1 US tablespoon = 3 US teaspoons"},
    {"1 gal to l", "1 US gallon = 3.7854 litres"},
    {"1 cup to ml", "1 US cup = 236.5882 millilitres"},
    {"2 pints to quarts", "2 US pints = 1 quart"},
    {"8 floz to cups", "8 US fluid ounces = 1 US cup"},
    {"1 year to months", "1 year = 12 months"},
    {"4 weeks", "4 weeks = 672 hours"},
    {"90 min to hours", "90 minutes = 1.5 hours"},
    {"1 d", "1 day = 24 hours"},
    {"2 hectares", "2 hectares = 0.0077 square miles"},
    {"1 hectare to ares", "1 hectare = 100 ares"},
    {"5 mg to g", "5 milligrams = 0.005 grams"},
    {"5 g to mg", "5 grams = 5000 milligrams"},
    {"1 tonne to kg", "1 metric ton = 1000 kilograms"},
    {"1 short ton to kg", "1 short ton = 907.1847 kilograms"},
    {"1 ton to lbs", "1 short ton = 2000 pounds"},
    // Temperatures, negative results included.
    {"0 f to c", "0°F = -17.7778°C"},
    {"32 f to c", "32°F = 0°C"},
    {"0 k to c", "0K = -273.15°C"},
    {"300 k to f", "300K = 80.33°F"},
    {"5 °c to °f", "5°C = 41°F"},
    // Number forms.
    {"1e-5 m to km", "1e-05 meters = 0 kilometers"},
    {"0.0001 km to m", "0.0001 kilometers = 0.1 meters"},
    {".5 km to m", "0.5 kilometers = 500 meters"},
    {"5. km to m", "5 kilometers = 5000 meters"},
    {"1e2 km", "100 kilometers = 62.1371 miles"},
    {"1.5e3 m to km", "1500 meters = 1.5 kilometers"},
    {"1e-400 km", "0 kilometers = 0 miles"},
    // An integer keeps its digits; the result is the exact value of the nearest double.
    {"12345678901234567890123 km to m",
     "12345678901234567890123 kilometers = 12345678901234568244756480 meters"},
    // Connectors: "to" goes first, then "in"; a connector left as a unit means no answer.
    {"5 km to in", "5 kilometers = 196850.3937 inches"},
    {"how many inches in 5 km", "5 kilometers = 196850.3937 inches"},
    {"5 km to in to miles in", std::nullopt},
    {"5 to", std::nullopt},
    // No number, a number and words that are no units, several readings of one pair.
    {"km to miles", std::nullopt},
    {"5 apples", std::nullopt},
    {"5 km to km", "5 kilometers = 5 kilometers"},
    {"5 m to m", std::nullopt},  // meter-meter and month-month
    {"5 c to f", "5°C = 41°F"},  // of celsius or cup and fahrenheit or foot, one pair matches
    {"", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Forms, Convert, testing::ValuesIn(k_forms));

// The comparisons for a number alone, in their order of closeness.
struct Comparison {
    const char* input;
    // The count that the picker must be given. It may be larger than the number of texts listed.
    int choices;
    // The text at index i is the answer when the picker returns i. A row may list just the first
    // few, but never more than choices, or the picker would return an index outside the offer.
    std::vector<std::string> texts;
};

class Comparisons : public testing::TestWithParam<Comparison> {};

// Converts the same number once per listed text, each time with a picker that returns the next
// index, so the order of the offer is checked as well as the wording.
TEST_P(Comparisons, OfferTheClosestThreeInOrder) {
    const auto& c = GetParam();
    for (int i = 0; i < static_cast<int>(c.texts.size()); ++i) {
        // Stays 0 if the picker is never called, which then fails against choices.
        int offered = 0;
        Hooks hooks;
        hooks.pick = [&](int n) {
            offered = n;
            return i;
        };
        EXPECT_EQ(convert(c.input, hooks), c.texts[static_cast<std::size_t>(i)]);
        EXPECT_EQ(offered, c.choices);
    }
}

// Texts are compared character for character. The number is repeated as typed, so "100.0" keeps
// its ".0". Two rows pin the rounding of the factor: 2.5 becomes "2 times" and 3.5 becomes "4
// times", where rounding halves up would give 3 and 4. The row for 3.2 shows that fewer than three
// choices can be offered.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Comparisons,
    testing::Values(
        Comparison{"42",
                   3,
                   {"42 centimeters is close to the height of a blue penguin",
                    "42 °C is about half of the temperature of boiling water",
                    "42 meters is around 8 times the length of a white wale"}},
        Comparison{"3.2",
                   2,
                   {"3.2 meters is close to the wingspan of a large andean condor",
                    "3.2 meters is about half of the length of a white wale"}},
        Comparison{"12756",
                   3,
                   {"12756 kilometers is close to the diameter of the Earth",
                    "12756 kilometers is around 2 times the lenght of the Great Wall of China",
                    "12756 °C is around 2 times the temperature of the surface of the Sun"}},
        // 365 / 146 is exactly 2.5 and 511 / 146 exactly 3.5: halves go to the even integer.
        Comparison{
            "365", 3, {"365 meters is around 2 times the height of the Great Pyramid of Giza"}},
        Comparison{
            "511", 3, {"511 meters is around 4 times the height of the Great Pyramid of Giza"}},
        Comparison{"100.0", 3, {"100.0 °C is close to the temperature of boiling water"}},
        Comparison{"1600", 3, {"1600 kilograms is close to the weight of  a white wale"}}));

TEST(ComparisonsEdge, NoComparisonFitsOrTheNumberIsNotAlone) {
    // The first four are lone numbers for which no comparison fits; the other three have something
    // besides a plain number, be it a word, a sign or a dangling exponent.
    for (const char* input : {"0", "0.5", "1", "99999999", "42 apples", "-42", "42e"}) {
        // The flag proves that the picker is not asked at all when there is nothing to offer, so
        // it need not cope with a count of zero.
        bool picked = false;
        Hooks hooks;
        hooks.pick = [&](int) {
            picked = true;
            return 0;
        };
        EXPECT_EQ(convert(input, hooks), std::nullopt) << input;
        EXPECT_FALSE(picked) << input;
    }
}

// With no picker the choice is left to convert, so the test accepts any of the three texts that
// Comparisons lists for 42. It repeats the request to catch a choice outside that set, but does
// not demand that all three turn up.
TEST(ComparisonsEdge, WithoutAPickerOneOfTheClosestIsChosen) {
    const std::vector<std::string> allowed = {
        "42 centimeters is close to the height of a blue penguin",
        "42 °C is about half of the temperature of boiling water",
        "42 meters is around 8 times the length of a white wale"};
    for (int i = 0; i < 50; ++i) {
        const auto text = convert("42");
        // Must stop the test on failure, because the next line dereferences the answer.
        ASSERT_TRUE(text);
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), *text), allowed.end()) << *text;
    }
}

// The trace names each step; a failure names why.
std::vector<std::string> trace_of(const char* input) {
    std::vector<std::string> lines;
    Hooks hooks;
    // Copies each line into a string of its own, as the view is only known to be valid during the
    // call.
    hooks.trace = [&](std::string_view line) { lines.emplace_back(line); };
    convert(input, hooks);
    return lines;
}

// The limit (18, 20) is the half-open position of "42" in the lower-cased text: "how many miles in
// " takes up 18 characters. The connector "in" is dropped from the tokens, and the source unit is
// "km" although "miles" comes first in the request.
TEST(Trace, NamesEveryStepOfAConversion) {
    const auto lines = trace_of("How many miles in 42 km");
    // The indexing below relies on this count, so a mismatch has to end the test.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Input: 'How many miles in 42 km'");
    EXPECT_EQ(lines[1], "Preconverted: 'how many miles in 42 km'");
    EXPECT_EQ(lines[2], "Number: 42  (limit=(18, 20))");
    EXPECT_EQ(lines[3], "Tokens found: ['miles', 'in', 'km']");
    EXPECT_EQ(lines[4], "Tokens filtered: ['miles', 'km']");
    EXPECT_EQ(lines[5], "Token selector: from=km to=miles");
    // Only the leading digits are fixed, leaving the tail of the printed double free. Rounded to
    // four decimals they give the 26.0976 of the last line.
    EXPECT_TRUE(lines[6].starts_with("Converted: <Quantity(26.0975900739")) << lines[6];
    EXPECT_TRUE(lines[6].ends_with(", 'mile')>")) << lines[6];
    EXPECT_EQ(lines[7], "Nicer number: '26.0976'");
}

TEST(Trace, SuggestionAndComparison) {
    const auto suggested = trace_of("100 km");
    // Searched for anywhere in the trace, so steps added before or after it do not break this
    // check.
    EXPECT_NE(std::find(suggested.begin(), suggested.end(), "Suggesting 2nd unit: 'mile'"),
              suggested.end());
    // For a lone number with no fitting comparison, the trace ends with this line rather than with
    // an "OOPS" reason.
    const auto info = trace_of("0.5");
    EXPECT_EQ(info.back(), "Numbers info: None");
}

TEST(Trace, EveryFailureSaysWhy) {
    // The reason must be the last line, so nothing may be traced after a failure. "5 m to y" has
    // two matching pairs and "5 to km" has none, yet both end with the same message. 1e400 is
    // already too large as a number, whereas 1e300 is a valid double that overflows only in the
    // result: a cubic mile is about 4.17e15 cc, giving about 4e315.
    const std::pair<const char*, const char*> cases[] = {
        {"km to miles", "OOPS, not number found"},
        {"5 apples", "OOPS, no usable tokens"},
        {"5 kelvin", "OOPS, no unit to suggest"},
        {"5 km to in to miles in", "OOPS, not enough tokens"},
        {"5 m to y", "OOPS, no matching units"},
        {"5 to km", "OOPS, no matching units"},
        {"1e400 km", "OOPS, number out of range"},
        {"1e300 cubic mile to cc", "OOPS, result out of range"},
    };
    for (const auto& [input, last] : cases) {
        const auto lines = trace_of(input);
        // Guards back(), which is undefined on an empty vector.
        ASSERT_FALSE(lines.empty()) << input;
        EXPECT_EQ(lines.back(), last) << input;
    }
}

TEST(Preconvert, TrimsLowersMarksPowersAndJoinsNamesOfSeveralWords) {
    // Names of several words become one token with an underscore, and plurals become the singular
    // base name. In "1 sq mm" the part "sq m" is replaced and the second "m" is left over, giving
    // "square_meterm". Lower-casing covers accented letters too, not just ASCII.
    const std::pair<const char*, const char*> cases[] = {
        {"  42 KM To Miles\n", "42 km to miles"},
        {"3 cubic meters to cubic feet", "3 cubic_meter to cubic_foot"},
        {"1 square miles in sq ft", "1 square_mile in square_foot"},
        {"2 sq mi", "2 square_mile"},
        {"5 metric tons", "5 metric_ton"},
        {"10 m2 to ft2", "10 mSUPERSCRIPT_TWO to ftSUPERSCRIPT_TWO"},
        // The names are replaced as plain text, inside longer words too.
        {"1 sq mm", "1 square_meterm"},
        {"ÉTÉ 5 KM", "été 5 km"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(preconvert(input), expected) << input;
}

TEST(Superscripts, EverySpellingOfSquaresAndCubes) {
    // Squares are marked before cubes. In "m22" the second 2 follows a digit in the text the pass
    // started from, so it stays. In "m²3" the cube pass already sees a text ending in the letter O
    // of SUPERSCRIPT_TWO, so the 3 counts. A single "*" is no power sign, but two are, even with a
    // space between them.
    const std::pair<const char*, const char*> cases[] = {
        {"m2", "mSUPERSCRIPT_TWO"},
        {"m^2", "mSUPERSCRIPT_TWO"},
        {"m ^ 2", "mSUPERSCRIPT_TWO"},
        {"m ** 2", "mSUPERSCRIPT_TWO"},
        {"m   **2 x", "mSUPERSCRIPT_TWO x"},
        {"m * * 2", "mSUPERSCRIPT_TWO"},
        {"m²", "mSUPERSCRIPT_TWO"},
        {"m3", "mSUPERSCRIPT_THREE"},
        {"ft ^3", "ftSUPERSCRIPT_THREE"},
        {"m³", "mSUPERSCRIPT_THREE"},
        // A digit counts after a letter of the text the pass started from.
        {"m22", "mSUPERSCRIPT_TWO2"},
        {"m²3", "mSUPERSCRIPT_TWOSUPERSCRIPT_THREE"},
        // Digits that follow no letter, and lone symbols, stay.
        {"2 m", "2 m"},
        {"5 ** x", "5 ** x"},
        {"m * 2", "m * 2"},
        {"  ", "  "},
        // The exponent of a number is no square.
        {"1e2 km", "1e2 km"},
        {"1.e3 m", "1.e3 m"},
        {"1,5e2 m2", "1,5e2 mSUPERSCRIPT_TWO"},
        {"e2", "eSUPERSCRIPT_TWO"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(replace_superscripts(input), expected) << input;
}

TEST(WordParts, SplitAtEveryCharacterThatIsNoWordCharacter) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(word_parts("how many miles in 42 km"), (V{"how", "many", "miles", "in", "42", "km"}));
    // The underscore counts as a word character, which keeps a joined name such as "cubic_meter"
    // in one piece for the unit lookup.
    EXPECT_EQ(word_parts("5°c/h,cubic_meter"), (V{"5", "c", "h", "cubic_meter"}));
    // A letter of several UTF-8 bytes belongs to its word, while a byte that is not valid UTF-8,
    // as in the next case, separates words like a symbol does.
    EXPECT_EQ(word_parts("café km"), (V{"café", "km"}));
    EXPECT_EQ(word_parts("km\xff"
                         "mi"),
              (V{"km", "mi"}));
    EXPECT_EQ(word_parts(""), V{});
}

// Follows the quoting of Python's repr: single quotes by default, double quotes if the text has a
// single quote but no double one, and an escaped single quote if it has both. Valid non-ASCII
// characters stay readable, while a broken byte is written as \xff.
TEST(Quoted, EscapesLikeTheTraceShowsTexts) {
    EXPECT_EQ(quoted("42 km"), "'42 km'");
    EXPECT_EQ(quoted("it's"), "\"it's\"");
    EXPECT_EQ(quoted("a'b\"c"), "'a\\'b\"c'");
    EXPECT_EQ(quoted("tab\there\n\\"), "'tab\\there\\n\\\\'");
    EXPECT_EQ(quoted("°C \xff"), "'°C \\xff'");
}

TEST(UnitManagerTable, TokensWithTwoBaseUnitsInTheirOrder) {
    const auto& manager = unit_manager();
    // Collects the ambiguous tokens in the order tokens() yields them. The comparison below is
    // ordered too, so both that order and the order of base units within a token are pinned.
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> doubles;
    for (const auto token : manager.tokens()) {
        const auto units = manager.units(token);
        if (units.size() > 1) doubles.emplace_back(token, std::vector(units.begin(), units.end()));
    }
    using P = std::pair<std::string_view, std::vector<std::string_view>>;
    EXPECT_EQ(doubles, (std::vector<P>{{"c", {"celsius", "cup"}},
                                       {"f", {"fahrenheit", "foot"}},
                                       {"m", {"meter", "month"}},
                                       {"ounce", {"ounce", "fluid_ounce"}},
                                       {"ounces", {"fluid_ounce", "ounce"}},
                                       {"oz", {"fluid_ounce", "ounce"}},
                                       {"ozs", {"fluid_ounce", "ounce"}},
                                       {"y", {"yard", "year"}}}));
}

// Guards against dangling names: a token whose base unit has no entry, or a suggested target that
// does not exist. Adding a name, alias, symbol or linear symbol also changes the total at the end,
// 207 at present, so that sum has to be updated with the table.
TEST(UnitManagerTable, EveryNameMapsToKnownBaseUnits) {
    const auto& manager = unit_manager();
    for (const auto token : manager.tokens()) {
        ASSERT_FALSE(manager.units(token).empty()) << token;
        for (const auto base : manager.units(token)) EXPECT_TRUE(unit_info(base)) << token;
    }
    for (const auto& row : SUPPORTED_UNITS) {
        // An empty name means that the unit has no suggested target, as is legal for kelvin.
        if (row.suggested.empty()) continue;
        EXPECT_TRUE(unit_info(row.suggested)) << row.name;
    }
    // 49 names, 119 further extra names ("ounce" is a name already, "ounces", "oz" and "ozs"
    // come twice), 23 symbols, a square and a cube token for each of the 8 linear symbols.
    EXPECT_EQ(manager.tokens().size(), 49u + 119u + 23u + 16u);
}

TEST(UnitManagerTable, PowerTokensOfLinearSymbols) {
    const auto& manager = unit_manager();
    // With a power mark the ambiguous symbols have a single reading: "f" may be fahrenheit or
    // foot, but its square is just square_foot, and "m" squared is never a month.
    const std::pair<const char*, const char*> cases[] = {
        {"mSUPERSCRIPT_TWO", "square_meter"},        {"ftSUPERSCRIPT_THREE", "cubic_foot"},
        {"fSUPERSCRIPT_TWO", "square_foot"},         {"inSUPERSCRIPT_THREE", "cubic_inch"},
        {"ySUPERSCRIPT_TWO", "square_yard"},         {"miSUPERSCRIPT_TWO", "square_mile"},
        {"cmSUPERSCRIPT_THREE", "cubic_centimeter"}, {"kmSUPERSCRIPT_TWO", "square_kilometer"},
    };
    for (const auto& [token, base] : cases) {
        ASSERT_EQ(manager.units(token).size(), 1u) << token;
        EXPECT_EQ(manager.units(token).front(), base) << token;
    }
    // The gram symbol is not a linear one, so it gets no power tokens.
    EXPECT_TRUE(manager.units("gSUPERSCRIPT_TWO").empty());
}

// Longest first matters for plain text replacement: if "cubic meter" were replaced before "cubic
// meters", a stray "s" would be left behind. Names of equal length keep their table order, as
// "cubic centimeters" and "square centimeter" do with 17 characters each.
TEST(UnitManagerTable, ComplexUnitsLongestFirstThenTableOrder) {
    const auto& complex = unit_manager().complex_units();
    ASSERT_EQ(complex.size(), 69u);
    EXPECT_EQ(complex[0].first, "square centimeters");
    EXPECT_EQ(complex[1].first, "cubic centimeters");
    EXPECT_EQ(complex[2].first, "square centimeter");
    EXPECT_EQ(complex.back().first, "sq y");
    EXPECT_EQ(complex[complex.size() - 2].first, "sq m");
    for (std::size_t i = 1; i < complex.size(); ++i)
        EXPECT_GE(complex[i - 1].first.size(), complex[i].first.size());
}

// "to" is useful without having units, so being useful must not be taken to mean that units()
// returns something. "in" is both a connector and the symbol for inches.
TEST(UnitManagerTable, ConnectorsAreUsefulTokens) {
    EXPECT_TRUE(unit_manager().is_useful("to"));
    EXPECT_TRUE(unit_manager().is_useful("in"));
    EXPECT_TRUE(unit_manager().units("to").empty());
    EXPECT_FALSE(unit_manager().is_useful("mm"));
}

// The order of base units decides: "ounces" starts with fluid_ounce and suggests millilitres,
// "ounce" starts with the weight and suggests grams, and "m" is tried as meter before month. A
// token whose units have no target, or that has no units, yields nullopt.
TEST(Suggest, FirstBaseUnitThatHasATarget) {
    const auto& m = unit_manager();
    EXPECT_EQ(m.suggest("ounces"), "millilitre");
    EXPECT_EQ(m.suggest("ounce"), "gram");
    EXPECT_EQ(m.suggest("m"), "yard");
    EXPECT_EQ(m.suggest("kelvin"), std::nullopt);
    EXPECT_EQ(m.suggest("mg"), std::nullopt);
    EXPECT_EQ(m.suggest("to"), std::nullopt);
}

TEST(GetUnitsInfo, OnePairOfTheSameDimension) {
    const auto& m = unit_manager();
    // "oz" lists the fluid ounce first, but only the weight shares a dimension with gram, so
    // exactly one pair is left.
    const auto oz = m.get_units_info("oz", "g");
    ASSERT_TRUE(oz);
    // The braces mark the place where the formatted number goes.
    EXPECT_EQ(oz->first.human_plural, "{} ounces");
    EXPECT_EQ(oz->second.human_single, "{} gram");
    const auto ha = m.get_units_info("hectares", "ares");
    ASSERT_TRUE(ha);
    // A hectare is 100 ares, while the are itself carries no factor, shown by the empty optional.
    EXPECT_EQ(ha->first.mult, 100.0);
    EXPECT_EQ(ha->second.mult, std::nullopt);
    EXPECT_FALSE(m.get_units_info("m", "y"));    // meter-yard and month-year
    EXPECT_FALSE(m.get_units_info("kg", "km"));  // none
    EXPECT_FALSE(m.get_units_info("to", "km"));  // a connector has no units
}

TEST(ConvertThreads, ManyThreadsGetTheSameAnswers) {
    std::vector<std::thread> threads;
    // One counter per thread, sized before the threads start and not resized afterwards, so the
    // threads write to separate elements and need no lock.
    std::vector<int> wrong(4, 0);
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        // The index is captured by value because the loop changes t while the threads run.
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 300; ++i)
                if (convert("42 km to miles") != "42 kilometers = 26.0976 miles") ++wrong[t];
        });
    }
    // Joining must come before the counters are read, and destroying a thread that is still
    // joinable would end the program.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace mavu::unitconv
