/*
 * Pins down how heard text is rewritten: replacement, filler removal, wake-word forms and title
 * case. The tables run one function over each row and print the row's input on failure.
 * replace_all and remove_fillers change their argument in place, so they get a copy of the const
 * row, while normalise and title_case return their result. Matching works on characters rather
 * than words, so several expected values look odd but are the behaviour to keep.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace mavu {
namespace {

TEST(TextTest, ReplaceAllIgnoresWordBoundariesAndDoesNotRescan) {
    struct Case {
        std::string text, from, to, expected;
    };
    // "aaa" with "aa" gives "ba" because matching resumes after the replaced part. "xx" with "x"
    // to "xx" stops at four letters, since inserted text is not searched again. An empty search
    // text changes nothing.
    const Case cases[] = {
        {"some me", "me", "", "so "}, {"aaa", "aa", "b", "ba"}, {"abc", "", "x", "abc"},
        {"xx", "x", "xx", "xxxx"},    {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        replace_all(t, c.from, c.to);
        EXPECT_EQ(t, c.expected) << c.text;
    }
}

TEST(TextTest, FillersAreRemovedInListOrder) {
    std::string a = "Mavu write it down please";
    remove_fillers(a, {"Mavu write it", "Mavu write"});
    EXPECT_EQ(a, " down please");
    // The shorter filler goes first here and takes "Mavu write", so the longer one finds no match
    // and " it" stays behind.
    std::string b = "Mavu write it down please";
    remove_fillers(b, {"Mavu write", "Mavu write it"});
    EXPECT_EQ(b, " it down please");
    // "say it" goes first, leaving " is essay time"; the later "say" then cuts "essay" down to
    // "es".
    std::string c = "say it is essay time";
    remove_fillers(c, {"Mavu say", "say it", "say this", "say"});
    EXPECT_EQ(c, " is es time");
}

TEST(TextTest, FillersWithWordsInFrontAreRemovedOnlyWithThoseWords) {
    using namespace std::string_view_literals;
    constexpr std::array fillers = {"write it"sv, "write"sv};
    struct Case {
        std::string said;
        std::string_view in_front;
        std::string expected;
    };
    // The words in front must match exactly, space included, so "Mavuwrite it" is untouched and a
    // later bare "write it" stays. With nothing in front, fillers go everywhere, even inside
    // "rewrite".
    const Case cases[] = {
        {"Mavu write it down and write it", "Mavu ", " down and write it"},
        {"Mavu write that, write it", "Mavu ", " that, write it"},
        {"write it, rewrite", "", ", re"},
        {"Mavuwrite it", "Mavu ", "Mavuwrite it"},
    };
    for (const auto& c : cases) {
        std::string said = c.said;
        remove_fillers(said, c.in_front, fillers);
        EXPECT_EQ(said, c.expected) << c.said;
    }
}

TEST(TextTest, JoinedListsKeepEveryEntryInTheOrderOfTheParts) {
    using namespace std::string_view_literals;
    constexpr std::array head = {"search me"sv, "find"sv};
    constexpr std::array middle = {"want to watch"sv};
    constexpr std::array tail = {"me"sv, "Mavu"sv, "me"sv};
    constexpr auto one = joined(head, middle, tail);
    // 2 + 1 + 3 entries: the repeated "me" is kept, and the size is known at compile time.
    static_assert(one.size() == 6);
    EXPECT_EQ(std::vector<std::string_view>(one.begin(), one.end()),
              (std::vector{"search me"sv, "find"sv, "want to watch"sv, "me"sv, "Mavu"sv, "me"sv}));
    constexpr auto other = joined(tail, head);
    EXPECT_EQ(std::vector<std::string_view>(other.begin(), other.end()),
              (std::vector{"me"sv, "Mavu"sv, "me"sv, "search me"sv, "find"sv}));
}

TEST(TextTest, WakeWordNamesAreTwentyDistinctFormsAndAllBecomeMavu) {
    const auto names = wake_word_names();
    ASSERT_EQ(names.size(), 20u);
    // A set drops duplicates, so its size falls below 20 if a form is listed twice.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 20u);
    for (auto n : names)
        EXPECT_EQ(normalise("hey " + std::string(n) + " open"), "hey Mavu open") << n;
}

TEST(TextTest, NormaliseRewritesInsideWordsToo) {
    struct Case {
        std::string heard, said;
    };
    // The "LC" inside "VLC" is rewritten as a wake-word form, which gives "VMavu".
    const Case cases[] = {
        {"Mavu open VLC player", "Mavu open VMavu player"},  // the launcher listens for this
        {"open VLC", "open VMavu"},
        {"Mavoo what time is it", "Mavu what time is it"},
        {"hey mavu", "hey Mavu"},
        {"what time is it", "what time is it"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalise(c.heard), c.said) << c.heard;
}

TEST(TextTest, TitleCase) {
    struct Case {
        std::string in, out;
    };
    // A letter is raised when no letter precedes it and lowered otherwise, so the apostrophe in
    // "what's" and the digit in "3rd" both start a new word. The literals around \xff are split
    // because a following b would be read as part of the hex escape.
    const Case cases[] = {
        {"what's your name", "What'S Your Name"},
        {"MAVU say HELLO", "Mavu Say Hello"},
        {"3rd of may", "3Rd Of May"},
        {"élan über straße", "Élan Über Straße"},
        {"привет мир", "Привет Мир"},
        {"hi 👋 there", "Hi 👋 There"},
        {"", ""},
        {std::string("a\xff"
                     "b"),
         std::string("A\xff"
                     "B")},                                  // invalid UTF-8 kept, no letter
        {std::string("\xe2\x82"), std::string("\xe2\x82")},  // cut-off sequence
    };
    for (const auto& c : cases) EXPECT_EQ(title_case(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace mavu
