#include "base/url.h"

#include <gtest/gtest.h>

namespace mavu {
namespace {

struct Case {
    std::string_view text;
    std::string_view encoded;
};

TEST(UrlComponentTest, EncodesEverythingButTheUnreservedCharacters) {
    const Case cases[] = {
        {"", ""},
        {"Paris", "Paris"},
        {" how to cook", "%20how%20to%20cook"},
        {"1&tbm=isch#x", "1%26tbm%3Disch%23x"},
        {"a/b?c=d+e%f", "a%2Fb%3Fc%3Dd%2Be%25f"},
        {"-._~", "-._~"},
        {"\"$(rm -rf ~)\";`x`", "%22%24%28rm%20-rf%20~%29%22%3B%60x%60"},
        {"Привет", "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
        {"😀", "%F0%9F%98%80"},
        {std::string_view("\xff\x00z", 3), "%FF%00z"},
        {"line\nbreak\ttab", "line%0Abreak%09tab"},
    };
    for (const auto& c : cases) EXPECT_EQ(url_component(c.text), c.encoded) << c.text;
}

}  // namespace
}  // namespace mavu
