#include "core/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mavu {
namespace {

TEST(TextTest, ReplaceAllIgnoresWordBoundariesAndDoesNotRescan) {
    struct Case {
        std::string text, from, to, expected;
    };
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
    std::string b = "Mavu write it down please";
    remove_fillers(b, {"Mavu write", "Mavu write it"});
    EXPECT_EQ(b, " it down please");
    std::string c = "say it is essay time";
    remove_fillers(c, {"Mavu say", "say it", "say this", "say"});
    EXPECT_EQ(c, " is es time");
}

TEST(TextTest, WakeWordNamesAreTwentyDistinctFormsAndAllBecomeMavu) {
    const auto names = wake_word_names();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 20u);
    for (auto n : names)
        EXPECT_EQ(normalise("hey " + std::string(n) + " open"), "hey Mavu open") << n;
}

TEST(TextTest, NormaliseRewritesInsideWordsToo) {
    struct Case {
        std::string heard, said;
    };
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
