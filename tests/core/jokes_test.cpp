#include "core/jokes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mavu {
namespace {

TEST(Jokes, FortyThreeDifferentOneLineJokesOfTheRightLength) {
    const auto jokes = jokes_list();
    ASSERT_EQ(jokes.size(), 43u);
    std::set<std::string_view> different(jokes.begin(), jokes.end());
    EXPECT_EQ(different.size(), jokes.size());
    int questions = 0;
    for (auto joke : jokes) {
        EXPECT_GE(joke.size(), 37u) << joke;
        EXPECT_LE(joke.size(), 122u) << joke;
        EXPECT_EQ(joke.find('\n'), std::string_view::npos) << joke;
        // A question followed by its answer: the question mark is not the last character.
        const auto mark = joke.find('?');
        if (mark != std::string_view::npos && mark + 2 < joke.size()) ++questions;
    }
    EXPECT_GT(questions, 43 / 2);
}

}  // namespace
}  // namespace mavu
