/*
 * Checks the letter tests and the one-to-one case mappings of utf8 from two sides. A hand-picked
 * table states the expected answers for several scripts and odd cases on each platform. On Linux a
 * sweep then compares the same functions with the C library over the whole code point range, which
 * reaches characters the table does not list.
 */
#include <gtest/gtest.h>

#include "base/utf8.h"

#ifdef __linux__
#include <locale.h>
#include <wctype.h>
#endif

namespace mavu::utf8 {
namespace {

TEST(CharsTest, LettersAndCaseOfSomeScripts) {
    struct Case {
        char32_t cp;
        bool letter;
        // Equal to cp where there is no single character to map to, as for the digit 5; the same
        // holds for lower.
        char32_t upper;
        char32_t lower;
    };
    const Case cases[] = {
        {U'a', true, U'A', U'a'},
        {U'Z', true, U'Z', U'z'},
        {U'5', false, U'5', U'5'},
        {U'_', false, U'_', U'_'},
        {U'é', true, U'É', U'é'},
        {U'ß', true, U'ß', U'ß'},  // no single upper letter
        {U'ÿ', true, U'Ÿ', U'ÿ'},
        {U'ǆ', true, U'Ǆ', U'ǆ'},
        {U'ǅ', true, U'Ǆ', U'ǆ'},
        {U'İ', true, U'İ', U'i'},
        {U'ı', true, U'I', U'ı'},
        {U'Ω', true, U'Ω', U'ω'},
        {U'я', true, U'Я', U'я'},
        {U'Ā', true, U'Ā', U'ā'},
        {U'ā', true, U'Ā', U'ā'},
        {U'ă', true, U'Ă', U'ă'},
        {U'中', true, U'中', U'中'},
        {U'٣', true, U'٣', U'٣'},  // other scripts' digits count as letters
        {U'€', false, U'€', U'€'},
        {U' ', false, U' ', U' '},
        {U'Ⅻ', true, U'Ⅻ', U'ⅻ'},
        {U'𐐀', true, U'𐐀', U'𐐨'},
        {0x10FFFF, false, 0x10FFFF, 0x10FFFF},
    };
    for (const auto& c : cases) {
        // The cast makes the stream print a number in hex, since C++20 refuses to write a char32_t
        // to a narrow stream.
        EXPECT_EQ(is_letter(c.cp), c.letter) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(to_upper(c.cp), c.upper) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(to_lower(c.cp), c.lower) << std::hex << static_cast<unsigned>(c.cp);
    }
    // is_letter turns down the ASCII digits, so they need this second test to be accepted.
    EXPECT_TRUE(is_letter_or_digit(U'7'));
    EXPECT_TRUE(is_letter_or_digit(U'ж'));
    EXPECT_FALSE(is_letter_or_digit(U'-'));
}

#ifdef __linux__
// The tables are made from the same character data as the C library's C.UTF-8 locale: every
// code point must read the same through both.
TEST(CharsTest, AgreeWithTheCLibraryEverywhere) {
    const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // Without the locale there is nothing to compare with, so the test is skipped, not failed.
    if (!loc) GTEST_SKIP() << "no C.UTF-8 locale here";
    int differences = 0;
    // Stops after ten differences, or one wrong range could print many thousands of failures.
    for (char32_t cp = 0; cp <= 0x10FFFF && differences < 10; ++cp) {
        // Surrogates are halves of UTF-16 pairs, not characters.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const auto wc = static_cast<wint_t>(cp);
        // The C functions answer with any nonzero value for yes, hence the comparison with 0.
        const bool same = is_letter(cp) == (iswalpha_l(wc, loc) != 0) &&
                          is_letter_or_digit(cp) == (iswalnum_l(wc, loc) != 0) &&
                          to_upper(cp) == static_cast<char32_t>(towupper_l(wc, loc)) &&
                          to_lower(cp) == static_cast<char32_t>(towlower_l(wc, loc));
        if (!same) {
            ++differences;
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
        }
    }
    freelocale(loc);
}
#endif

}  // namespace
}  // namespace mavu::utf8
