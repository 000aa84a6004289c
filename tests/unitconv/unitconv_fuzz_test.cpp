// Random and hostile requests: every one gets an answer or a plain "no answer", never a crash,
// an exception or a hang (the test's time-out is the watchdog).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "unitconv/unitconv.h"

namespace mavu::unitconv {
namespace {

// An answer is "A = B" or a comparison; either way one line of text.
void expect_well_formed(const std::optional<std::string>& answer, const std::string& input) {
    // No answer is a valid outcome for any input, so the checks below apply only when there is
    // text.
    if (!answer) return;
    ASSERT_FALSE(answer->empty()) << input;
    EXPECT_EQ(answer->find('\n'), std::string::npos) << input;
    // A conversion puts " = " between its two sides, and a comparison names its object with " of
    // ", as in "the height of a blue penguin". Text with neither mark is malformed.
    const bool conversion = answer->find(" = ") != std::string::npos;
    const bool comparison = answer->find(" of ") != std::string::npos;
    EXPECT_TRUE(conversion || comparison) << input << " -> " << *answer;
    // An overflow that slipped through to formatting would print as "inf" or "nan". The search is
    // for plain letters, so a unit name or comparison containing them would fail here too.
    EXPECT_EQ(answer->find("inf"), std::string::npos) << input << " -> " << *answer;
    EXPECT_EQ(answer->find("nan"), std::string::npos) << input << " -> " << *answer;
}

// Runs one request with both hooks set and returns the answer, so that callers can count it or
// compare it with an exact text.
std::optional<std::string> convert_checked(const std::string& input) {
    std::optional<std::string> answer;
    int trace_lines = 0;
    Hooks hooks;
    hooks.trace = [&](std::string_view) { ++trace_lines; };
    // Takes the last choice offered, index n - 1, which keeps the answer to a lone number the same
    // on every run.
    hooks.pick = [](int n) { return n - 1; };
    // The assignment sits inside the macro: if convert throws, the failure is recorded, answer
    // stays empty and the loop goes on. Messages show 80 bytes at most because some inputs are
    // 100000 characters long.
    EXPECT_NO_THROW(answer = convert(input, hooks)) << input.substr(0, 80);
    // Even an empty request must leave at least one trace line.
    EXPECT_GT(trace_lines, 0);
    expect_well_formed(answer, input.substr(0, 80));
    return answer;
}

TEST(Fuzz, RandomRequestsFromUnitWordsNumbersAndSymbols) {
    const std::vector<std::string> pieces = {
        "km",       "miles",    "to",       "in",   "m",          "y",     "c",
        "f",        "oz",       "ounces",   "sq",   "cubic",      "ft",    "²",
        "³",        "^",        "**",       "2",    "3",          "e",     "e5",
        "e-3",      "1",        "42",       "0",    ".",          ",",     "-",
        "+",        "°",        " ",        " ",    "  ",         "\xff",  "\xc2",
        "\xe2\x82", "kelvin",   "how many", "Mavu", "9999999999", "1e308", "feet",
        "tonne",    "hectares", "ml",       "l",    "K",          "Ω",     "_",
    };
    // The fixed seed makes a failing run repeatable with the same standard library.
    std::mt19937 engine(20240501);
    // Both bounds are inclusive, hence the - 1.
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    int answered = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string input;
        // The length is drawn once, then counted down to zero. A draw of 0 gives the empty
        // request.
        for (int k = length(engine); k > 0; --k) input += pieces[piece(engine)];
        if (convert_checked(input)) ++answered;
    }
    // The pieces are mostly units and numbers, so a fair share of requests make sense.
    EXPECT_GT(answered, 1000);
}

TEST(Fuzz, RandomBytes) {
    std::mt19937 engine(7);
    // The distribution works on int because the standard does not allow char types for it; each
    // value is cast to a char when appended.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 64);
    for (int i = 0; i < 20000; ++i) {
        std::string input;
        for (int k = length(engine); k > 0; --k) input += static_cast<char>(byte(engine));
        convert_checked(input);
    }
}

// Repeats a piece of several characters, which the fill constructor of std::string cannot do.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(Fuzz, HostileRequests) {
    const std::string many_digits(100000, '7');
    // Each row pairs a request with its exact answer, nullopt meaning none. The explicit length 14
    // keeps the text after the embedded NUL, which a plain literal would cut off. Numbers too
    // large for a double get no answer, while those too small become 0.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"", std::nullopt},
        {std::string(1, '\0'), std::nullopt},
        {std::string("5 km\0 to miles", 14), "5 kilometers = 3.1069 miles"},
        {"1e400 km", std::nullopt},
        {"1e400", std::nullopt},
        {"1e99999999999999999999999999 km", std::nullopt},
        {"0e99999999999999999999999999 km", "0 kilometers = 0 miles"},
        {"1e-99999999999999999999999999 km", "0 kilometers = 0 miles"},
        {many_digits + " km", std::nullopt},
        {"0." + many_digits + " km", "0.7777777777777778 kilometers = 0.4833 miles"},
        {std::string(100000, '0') + "5 km", "5 kilometers = 3.1069 miles"},
        {"1.7976931348623157e308 cubic miles to cc", std::nullopt},
        {std::string(50000, ' ') + "5 m" + std::string(50000, ' ') + "** 2",
         "5 square meters = 53.8196 square feet"},
        {"5 m" + std::string(100000, ' ') + "* x", "5 meters = 5.4681 yards"},
        {"5 m" + std::string(10000, '2'), std::nullopt},
        {"5 m" + std::string(5000, '^'), "5 meters = 5.4681 yards"},
        {std::string(5000, '*') + "5 m", "5 meters = 5.4681 yards"},
        {"5 " + std::string(2000, '\xc2'), std::nullopt},
        {"5 m\xc2\xb2\xc2\xb3\xc2\xb2", std::nullopt},
        {"5 m" + std::string(3000, ' ') + "^" + std::string(3000, ' ') + "2",
         "5 square meters = 53.8196 square feet"},
        {std::string(20000, '.') + "5 km", "0.5 kilometers = 0.3107 miles"},
        {"5 " + repeated("km to ", 5000), std::nullopt},
        {"5 km to \xe2\x82\xac miles", "5 kilometers = 3.1069 miles"},
        {"\xef\xbb\xbf"
         "5 km",
         "5 kilometers = 3.1069 miles"},
        {"-", std::nullopt},
        {"e", std::nullopt},
        {"1e", std::nullopt},
        {",5", std::nullopt},
        {"5,", "5 meters is close to the length of a white wale"},  // "5," is a number alone
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(convert_checked(input), expected) << input.substr(0, 80);
    }
}

}  // namespace
}  // namespace mavu::unitconv
