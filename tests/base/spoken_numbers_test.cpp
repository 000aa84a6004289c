/*
 * Runs spoken sentences through written_numbers and compares the whole result, so the words around
 * a number must come through unchanged as well. The rows sit in one table that a single test
 * walks, and each row stands alone.
 */
#include "base/spoken_numbers.h"

#include <gtest/gtest.h>

namespace mavu {
namespace {

struct Case {
    const char* spoken;
    const char* written;
};

// Number words join while they can form one number: "twenty five" is 25, but "twenty thirty" stays
// 20 30. An operator word needs a number on both sides, so "plus one" keeps its words. A pair such
// as "seven thirty" becomes 7:30 only in an alarm phrase, with two-digit minutes as in 6:05. "one"
// turns into 1 where it counts something, as in "one minute", not in "which one".
const Case k_cases[] = {
    // Cardinals.
    {"twenty five", "25"},
    {"seven", "7"},
    {"nineteen", "19"},
    {"one hundred and five", "105"},
    {"three hundred twenty one", "321"},
    {"a hundred", "100"},
    {"two thousand and twenty six", "2026"},
    {"one million two hundred thousand", "1200000"},
    {"three point five", "3.5"},
    {"zero point two five", "0.25"},
    // Numbers that cannot join stay apart.
    {"one two three", "1 2 3"},
    {"twenty thirty", "20 30"},
    // Arithmetic between numbers.
    {"twelve times four plus three", "12 x 4 + 3"},
    {"ten divided by four", "10 / 4"},
    {"six multiplied by seven minus one", "6 x 7 - 1"},
    {"how many times did it ring", "how many times did it ring"},
    {"plus one", "plus one"},
    {"now divide that by five", "now divide that by 5"},
    // Commands the number rules read.
    {"set a timer for five minutes", "set a timer for 5 minutes"},
    {"set a timer for one minute", "set a timer for 1 minute"},
    {"convert ten miles to kilometers", "convert 10 miles to kilometers"},
    {"volume fifty percent", "volume 50%"},
    {"remind me in twenty five minutes to call", "remind me in 25 minutes to call"},
    // Clock times in alarm phrases only.
    {"set an alarm for seven thirty", "set an alarm for 7:30"},
    {"set an alarm for seven thirty five", "set an alarm for 7:35"},
    {"set an alarm for six oh five", "set an alarm for 6:05"},
    {"set an alarm for eighteen forty five", "set an alarm for 18:45"},
    {"set an alarm for seven", "set an alarm for 7"},
    {"wake me at six fifteen", "wake me at 6:15"},
    {"seven thirty", "7 30"},
    // "one" that counts nothing, and words that only look like numbers.
    {"which one do you like", "which one do you like"},
    {"Mavu what is your name", "Mavu what is your name"},
    {"I want to go too", "I want to go too"},
    {"", ""},
};

TEST(SpokenNumbers, WrittenAsTheRulesExpect) {
    // The spoken text is printed on failure, as the rows carry no names.
    for (const auto& c : k_cases) EXPECT_EQ(written_numbers(c.spoken), c.written) << c.spoken;
}

}  // namespace
}  // namespace mavu
