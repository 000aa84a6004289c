/*
 * Checks two helpers for remembered phrases: one turns the speaker's pronouns round, the other
 * joins the phrases into one quoted list.
 */
#include "commands/echo.h"

#include <gtest/gtest.h>

namespace mavu::commands {
namespace {

TEST(EchoTest, PronounsAreSwappedInOrder) {
    struct Case {
        const char* phrase;
        const char* stored;
    };
    const Case cases[] = {
        {" I am tired", "  You are tired"},
        {" my keys are in my bag", " your keys are in your bag"},
        {" I'm off", "  You are off"},
        {" tell me about myself now", " tell you about yourself now"},
        {"I like tea", " You like tea"},
        {" my", " my"},  // only whole " my " is swapped
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(swap_pronouns(c.phrase), c.stored) << c.phrase;
}

TEST(EchoTest, RememberedTextQuotesEachPhrase) {
    EXPECT_EQ(remembered_text({}), "");
    EXPECT_EQ(remembered_text({" one"}), "' one'");
    EXPECT_EQ(remembered_text({" one", " two"}), "' one', ' two'");
    EXPECT_EQ(remembered_text({" it's here", "x"}), "\" it's here\", 'x'");
}

}  // namespace
}  // namespace mavu::commands
