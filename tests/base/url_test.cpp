/*
 * Percent-encodes text for use inside a URL and compares the result byte for byte. Both tests
 * share one case type, because a path segment is encoded like any component except where the whole
 * text is a dot segment.
 */
#include "base/url.h"

#include <gtest/gtest.h>

namespace mavu {
namespace {

struct Case {
    std::string_view text;
    std::string_view encoded;
};

// Works on bytes, not characters: "П" is two bytes and becomes %D0%9F, in capital hex digits.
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

// A path segment stays one segment that no browser resolves away.
TEST(UrlPathSegmentTest, KeepsTheTextOneSegmentThatIsNoDotSegment) {
    // A lone "." or ".." gets an encoded blank after it, so it is no longer a dot segment, while
    // "..." needs none. A percent sign in the input is encoded again: "%2e%2e" becomes
    // "%252e%252e" and does not decode straight to dots.
    const Case cases[] = {
        {"", ""},
        {" London ", "%20London%20"},
        {"AC/DC", "AC%2FDC"},
        {"../../evil?x=1", "..%2F..%2Fevil%3Fx%3D1"},
        {".", ".%20"},
        {"..", "..%20"},
        {"...", "..."},
        {" ..", "%20.."},
        {"%2e%2e", "%252e%252e"},
        {"St. Petersburg", "St.%20Petersburg"},
    };
    for (const auto& c : cases) EXPECT_EQ(url_path_segment(c.text), c.encoded) << c.text;
}

}  // namespace
}  // namespace mavu
