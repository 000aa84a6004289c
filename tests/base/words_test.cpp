/*
 * Fixes which characters count as spacing and how a text is split at them. The splitting follows
 * is_space, the wider of the two character tests, so a vertical tab parts words although is_blank
 * refuses it.
 */
#include "base/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mavu {
namespace {

TEST(WordsTest, SpaceIsTheCLocalesSixAndBlankLeavesOutVerticalTabAndFormFeed) {
    struct Case {
        char c;
        bool space, blank;
    };
    const Case cases[] = {
        {' ', true, true},   {'\t', true, true},     {'\n', true, true},     {'\r', true, true},
        {'\v', true, false}, {'\f', true, false},    {'a', false, false},    {'\0', false, false},
        {'_', false, false}, {'\x1c', false, false}, {'\xa0', false, false}, {'\x85', false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_space(c.c), c.space) << static_cast<int>(c.c);
        // Where char is signed, '\xa0' is negative and would widen to a huge code point; going
        // through unsigned char gives U+00A0.
        EXPECT_EQ(is_blank(static_cast<unsigned char>(c.c)), c.blank) << static_cast<int>(c.c);
    }
    // No wider Unicode space counts either: outside text is read the same on every system.
    EXPECT_FALSE(is_blank(U'\u00a0'));
    EXPECT_FALSE(is_blank(U'\u3000'));
}

// A run of spaces is one gap, and spaces at either end give no empty word. Punctuation stays
// attached: "7:30 am." is two words.
TEST(WordsTest, WordsAreTheRunsBetweenSpacesOfAnyKindAndLength) {
    struct Case {
        std::string text;
        std::vector<std::string_view> words;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\n", {}},
        {"one", {"one"}},
        {"  set\tan alarm\n7 30  ", {"set", "an", "alarm", "7", "30"}},
        {"a\vb\fc\rd", {"a", "b", "c", "d"}},
        {"7:30 am.", {"7:30", "am."}},
        {"caf\xc3\xa9 \xe4\xb8\xad", {"caf\xc3\xa9", "\xe4\xb8\xad"}},
    };
    for (const auto& c : cases) EXPECT_EQ(words_of(c.text), c.words) << c.text;
}

}  // namespace
}  // namespace mavu
