// Reading numbers from a request and writing them back.

#include "unitconv/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace mavu::unitconv {
namespace {

// begin and end are a half-open range of positions in the text, and the three strings are the
// matched pieces, empty when absent. A leading minus is outside the match: in "-40 c" the range is
// 1 to 3.
struct MatchCase {
    const char* text;
    std::size_t begin, end;
    const char* integer;
    const char* fraction;
    const char* exponent;
};

TEST(FindNumber, FirstDigitOrDecimalMarkBeforeADigit) {
    // Comma and point both count as the decimal mark. A mark right after digits belongs to the
    // match even with no fraction behind it, so "5. km" ends at 2. An exponent counts only if
    // digits follow, so "3e- m" ends after the 3, and a second mark ends the number, as in
    // "1.2.3".
    const MatchCase cases[] = {
        {"42 km", 0, 2, "42", "", ""},     {"how many miles in 42 km", 18, 20, "42", "", ""},
        {"-40 c", 1, 3, "40", "", ""},     {"1,5 km", 0, 3, "1", "5", ""},
        {"5,000 m", 0, 5, "5", "000", ""}, {"x .5", 2, 4, "", "5", ""},
        {"a . ,5", 4, 6, "", "5", ""},     {"5. km", 0, 2, "5", "", ""},
        {"5.,3", 0, 2, "5", "", ""},       {"1e5 m", 0, 3, "1", "", "5"},
        {"1.5e-3", 0, 6, "1", "5", "-3"},  {"2e+10x", 0, 5, "2", "", "+10"},
        {"3e m", 0, 1, "3", "", ""},       {"3e- m", 0, 1, "3", "", ""},
        {"1.2.3", 0, 3, "1", "2", ""},     {"m2 007", 1, 2, "2", "", ""},
    };
    for (const auto& c : cases) {
        const auto m = find_number(c.text);
        // Stops the test here on a missing match, because the following lines dereference it.
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m->begin, c.begin) << c.text;
        EXPECT_EQ(m->end, c.end) << c.text;
        EXPECT_EQ(m->integer, c.integer) << c.text;
        EXPECT_EQ(m->fraction, c.fraction) << c.text;
        EXPECT_EQ(m->exponent, c.exponent) << c.text;
    }
    for (const char* none : {"", "km", ". , .x", "e", "-"}) EXPECT_FALSE(find_number(none)) << none;
}

// digits has a meaning only for the Integer kind; rows of the Double kind leave it empty and it is
// not compared.
struct ParseCase {
    const char* text;
    Number::Kind kind;
    const char* digits;
    double value;
};

TEST(ParseNumber, IntegerOrDouble) {
    using K = Number::Kind;
    // A number stays an Integer when it has no fraction digits and its exponent is not below zero,
    // so "1e3" becomes the digits 1000. "5,000" is a Double of 5.0, since the comma is a decimal
    // mark and not a separator of thousands. Zero stays zero under a huge exponent, and "1e-400"
    // sinks to 0 without being refused.
    const ParseCase cases[] = {
        {"42", K::Integer, "42", 42},
        {"007", K::Integer, "7", 7},
        {"0", K::Integer, "0", 0},
        {"5.", K::Integer, "5", 5},
        {"1e3", K::Integer, "1000", 1000},
        {"2e-0", K::Integer, "2", 2},
        {"0e999999999999999999999", K::Integer, "0", 0},
        {"1,5", K::Double, "", 1.5},
        {"5,000", K::Double, "", 5.0},
        {".5", K::Double, "", 0.5},
        {"1.5e3", K::Double, "", 1500},
        {"1e-5", K::Double, "", 1e-05},
        {"25e-1", K::Double, "", 2.5},
        {"1e-400", K::Double, "", 0},
        {"0.1", K::Double, "", 0.1},
        {"1.7976931348623157e308", K::Double, "", std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        const auto n = parse_number(*find_number(c.text));
        ASSERT_TRUE(n) << c.text;
        EXPECT_EQ(n->kind, c.kind) << c.text;
        if (c.kind == K::Integer) {
            EXPECT_EQ(n->digits, c.digits) << c.text;
        }
        EXPECT_EQ(n->value, c.value) << c.text;
    }
}

TEST(ParseNumber, TheFractionIsAddedAsItsOwnRoundedValue) {
    // The integer part and the fraction are rounded apart and then added, and the power of ten
    // multiplies after that: 1e-2 is the double nearest to 0.01.
    const auto n = parse_number(*find_number("123.456e-2"));
    ASSERT_TRUE(n);
    // Compared exactly, so the order of operations counts: adding first and multiplying by 0.01
    // last can differ in the final bit from reading 1.23456 directly.
    EXPECT_EQ(n->value, (123.0 + 0.456) * 0.01);
}

// Every negative power of ten is the nearest double, as its decimal literal is, on every system
// (a C library's pow need not round correctly); past the smallest double it is zero.
TEST(ParseNumber, NegativePowersOfTenAreExact) {
    const double literals[] = {1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,   1e-8,
                               1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,  1e-16,
                               1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22, 1e-300, 1e-320};
    for (std::size_t k = 0; k < std::size(literals); ++k) {
        // Maps the index to the exponent of the literal: 0 to 21 give -1 to -22, then the last two
        // entries are -300 and -320. A change to the table has to be matched here.
        const int exponent = k < 22 ? -static_cast<int>(k + 1) : k == 22 ? -300 : -320;
        const std::string text = "1.0e" + std::to_string(exponent);
        const auto n = parse_number(*find_number(text));
        ASSERT_TRUE(n) << text;
        // The factor in front is exactly 1, so any error in the power itself shows up in the
        // result.
        EXPECT_EQ(n->value, literals[k]) << text;
    }
    const auto tiny = parse_number(*find_number("1.0e-400"));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->value, 0.0);
}

TEST(ParseNumber, BeyondTheRangeOfADouble) {
    const std::string long_integer(400, '9');
    const std::string long_fraction = "1." + std::string(5000, '3');
    // The integer part is checked on its own. 400 nines with "e-100" would come back to about
    // 1e300, yet are refused because the digits alone exceed a double's range of about 1.8e308.
    for (const std::string& text :
         {std::string("1e400"), std::string("1.5e309"), long_integer, long_integer + ".5",
          long_integer + "e-100", std::string("1e99999999999999999999999")}) {
        EXPECT_FALSE(parse_number(*find_number(text))) << text.substr(0, 40);
    }
    const auto n = parse_number(*find_number(long_fraction));
    ASSERT_TRUE(n);
    // A fraction of 5000 digits is still read as the double nearest to a third.
    EXPECT_EQ(n->value, 1.0 + 1.0 / 3.0);
    // 308 nines lie just below 1e308 and still fit.
    EXPECT_TRUE(parse_number(*find_number(std::string(308, '9'))));
}

TEST(NumberText, ShortestTextOfADouble) {
    // 0.0001 is still written out, while 1e-05 and 1e16 switch to an exponent of at least two
    // digits. Whole values keep ".0", and negative zero keeps its sign.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"},
        {42.0, "42.0"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {1000000.0, "1000000.0"},
        {1e16, "1e+16"},
        {1.5e17, "1.5e+17"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {-17.5, "-17.5"},
        {-0.0, "-0.0"},
        {123456789.125, "123456789.125"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(shortest_text(value), text) << text;
}

TEST(NumberText, SourceAndWrittenForms) {
    const auto number = [](const char* text) { return *parse_number(*find_number(text)); };
    // The source side drops a zero fraction and writes out large whole values, so 1.5e20 shows all
    // its digits; the written form keeps "1.0" and the exponent. A long integer keeps every digit
    // in both, more than a double could hold.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // request, source side, as written
        {"42", "42", "42"},
        {"1.0", "1", "1.0"},
        {"1.5", "1.5", "1.5"},
        {"1e-5", "1e-05", "1e-05"},
        {"1.5e20", "150000000000000000000", "1.5e+20"},
        {"123456789012345678901234567890", "123456789012345678901234567890",
         "123456789012345678901234567890"},
    };
    for (const auto& [text, source, written] : cases) {
        EXPECT_EQ(source_number(number(text)), source) << text;
        EXPECT_EQ(written_number(number(text)), written) << text;
    }
    EXPECT_EQ(integer_digits(1e20), "100000000000000000000");
    EXPECT_EQ(integer_digits(-0.0), "0");
}

TEST(NicerNumber, FourDecimalsExactValueTiesToEven) {
    // Trailing zeros and an empty fraction are dropped after rounding, and a small negative value
    // that rounds to zero loses its minus. The flag follows the rounded text, not the input:
    // 1.00004 becomes 1.0000, shown as "1", and so counts as one.
    const std::tuple<double, const char*, bool> cases[] = {
        {26.097590073968, "26.0976", false},
        {0.5, "0.5", false},
        {12.7, "12.7", false},
        {212.00000000000006, "212", false},
        {1.0, "1", true},
        {0.99995000000000001, "1", true},  // the nearest double lies above the half
        {1.00004, "1", true},
        {1.03125, "1.0312", false},  // an exact tie: to the even digit
        {1.09375, "1.0938", false},
        {0.00015, "0.0001", false},  // the double lies just below the half
        {1.5782828282828283e-05, "0", false},
        {-0.00001, "0", false},
        {-17.77777777, "-17.7778", false},
        {1e20, "100000000000000000000", false},
    };
    for (const auto& [value, text, one] : cases) {
        const auto nicer = nicer_number(value);
        EXPECT_EQ(nicer.text, text) << value;
        EXPECT_EQ(nicer.one, one) << value;
    }
}

}  // namespace
}  // namespace mavu::unitconv
