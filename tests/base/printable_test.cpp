// Outside text on its way to a log line or a terminal line: written out where it is not
// printable, and cleaned where a transcript comes in.

#include "base/printable.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace mavu {
namespace {

struct Case {
    std::string_view text;
    std::string_view expected;
};

TEST(PrintableTest, ControlCharactersAndBrokenBytesAreWrittenOut) {
    const Case cases[] = {
        {"", ""},
        {"what time is it", "what time is it"},
        // A line break would forge a log line of its own.
        {"hi\n2024-05-01 10:00:00,000 ERROR forged", "hi\\n2024-05-01 10:00:00,000 ERROR forged"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        // An escape sequence would colour or rewrite the terminal.
        {"\x1B[31mred\x1B[0m \x1B]0;title\x07", "\\x1B[31mred\\x1B[0m \\x1B]0;title\\x07"},
        {std::string_view("nul\0bell\x07 del\x7F", 14), "nul\\x00bell\\x07 del\\x7F"},
        // The C1 controls (here CSI, U+009B) are control characters as well, in UTF-8.
        {"\xC2\x9B"
         "2J after",
         "\\xC2\\x9B2J after"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x8A \xC2\xA0nbsp", "caf\xC3\xA9 \xF0\x9F\x98\x8A \xC2\xA0nbsp"},
        {"cut \xE2\x82 bad \xFF overlong \xC0\xAF", "cut \\xE2\\x82 bad \\xFF overlong \\xC0\\xAF"},
        {"C:\\Users\\x", "C:\\Users\\x"},
    };
    for (const auto& c : cases) {
        const auto out = printable(c.text);
        EXPECT_EQ(out, c.expected) << c.text;
        EXPECT_EQ(out.find('\n'), std::string::npos);
        for (std::size_t i = 0; i < out.size();) {
            const auto ch = utf8::decode_at(out, i);
            ASSERT_TRUE(ch.valid) << c.text;
            ASSERT_FALSE(ch.cp < 0x20 || (ch.cp >= 0x7F && ch.cp <= 0x9F)) << c.text;
            i += ch.size;
        }
    }
}

TEST(PrintableTest, ControlCharactersButTabBecomeSpaces) {
    const Case cases[] = {
        {"", ""},
        {"Mavu what time is it", "Mavu what time is it"},
        {"  spaced  out  ", "  spaced  out  "},
        {"tab\tstays", "tab\tstays"},
        {"hi\n2024-05-01 ERROR forged", "hi 2024-05-01 ERROR forged"},
        {"a\r\nb", "a  b"},
        {"\x1B[31mred", " [31mred"},
        {std::string_view("nul\0del\x7F", 8), "nul del "},
        {"\xC2\x9B"
         "2J",
         " 2J"},
        // Not UTF-8 is not a control character: it stays for the log to write out.
        {"caf\xC3\xA9 \xFF \xC2\xA0", "caf\xC3\xA9 \xFF \xC2\xA0"},
        {"12 x 4 + 3", "12 x 4 + 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(controls_as_spaces(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace mavu
