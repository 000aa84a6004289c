// The calculator's arithmetic alone: number text, 3-decimal rounding, the expression text of an
// utterance, the evaluator, and the exact integer follow-ups.

#include "commands/calc_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace mavu::commands {
namespace {

constexpr double k_inf = std::numeric_limits<double>::infinity();
constexpr double k_max = std::numeric_limits<double>::max();
// The smallest positive double of all, about 5e-324; min() would be the smallest normal one.
constexpr double k_min_subnormal = std::numeric_limits<double>::denorm_min();

// Same double, bit for bit (tells 0.0 from -0.0).
::testing::AssertionResult same_double(double expected, double actual) {
    if (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual))
        return ::testing::AssertionSuccess();
    // number_text writes enough digits to tell neighbouring doubles apart, so a difference in the
    // last bit is visible in the message.
    return ::testing::AssertionFailure()
           << "expected " << number_text(expected) << ", got " << number_text(actual);
}

double read_double(const std::string& text) {
    // from_chars leaves this untouched when it fails, so unreadable text comes back as 0.
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// One engine with a fixed seed serves all the random tests, which makes a full run repeatable. A
// test run by itself draws other numbers than it does after the tests before it.
std::mt19937_64& rng() {
    static std::mt19937_64 engine(20240501);
    return engine;
}

// Doubles of every magnitude: random bit patterns that are finite.
double random_double() {
    // One pattern in 2048 has the exponent of an infinity or a NaN; those are drawn again.
    for (;;) {
        const double d = std::bit_cast<double>(rng()());
        if (std::isfinite(d)) return d;
    }
}

// ---- number text ---------------------------------------------------------------------------

TEST(NumberText, WritesTheShortestRoundTripTextWithAPointOrAnExponent) {
    // Plain digits are used from 0.0001 up to just below 1e16, an exponent of at least two digits
    // outside that range: 1e15 is written out, 1e16 is "1e+16". A whole number keeps ".0", zero
    // keeps its sign, and a NaN loses it.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {15.0, "15.0"},
        {2.5, "2.5"},
        {0.333, "0.333"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-2.0, "-2.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {10.0 / 3.0, "3.3333333333333335"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {-1e16, "-1e+16"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {1e100, "1e+100"},
        {k_max, "1.7976931348623157e+308"},
        {1e-4, "0.0001"},
        {0.00012345678901234567, "0.00012345678901234567"},
        {1e-5, "1e-05"},
        {-2.5e-7, "-2.5e-07"},
        {k_min_subnormal, "5e-324"},
        {k_inf, "inf"},
        {-k_inf, "-inf"},
        {std::nan(""), "nan"},
        {-std::nan(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.text;
}

TEST(NumberText, ReadsBackAsTheSameDoubleForEveryMagnitude) {
    for (int i = 0; i < 20000; ++i) {
        const double d = random_double();
        const std::string text = number_text(d);
        ASSERT_TRUE(same_double(d, read_double(text))) << text;
        // A finite value must show a point or an exponent, so its text cannot be taken for an
        // integer.
        ASSERT_NE(text.find_first_of(".e"), std::string::npos) << text;
    }
}

// ---- rounding to 3 decimals ----------------------------------------------------------------

TEST(RoundTo3Decimals, RoundsTheExactValueWithTiesToEven) {
    // The value rounded is the one the double really holds. 0.0625 is exactly 1/16, halfway
    // between 0.062 and 0.063, so the even digit 2 wins; 1.0005 is stored slightly low and goes
    // down to 1.0. A negative value that rounds to nothing becomes -0.0. From 2^52 on doubles have
    // no fraction left, so large values come back unchanged.
    const struct {
        double value;
        double rounded;
    } cases[] = {
        {0.0625, 0.062},  // exact ties in binary: the even last digit wins
        {0.1875, 0.188},        {0.3125, 0.312},
        {0.4375, 0.438},        {-0.0625, -0.062},
        {1.0005, 1.0},    // stored just below the tie
        {0.0005, 0.001},  // stored just above the tie
        {2.675, 2.675},         {0.1 + 0.2, 0.3},
        {1.0 / 3.0, 0.333},     {2.0 / 3.0, 0.667},
        {-2.0 / 3.0, -0.667},   {0.0004, 0.0},
        {-0.0004, -0.0},        {-0.0, -0.0},
        {k_min_subnormal, 0.0}, {4503599627370495.5, 4503599627370495.5},
        {1e300, 1e300},         {-1e300, -1e300},
        {k_inf, k_inf},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(same_double(c.rounded, round_to_3_decimals(c.value))) << c.value;
    // Kept out of the table, because a NaN may come back with other bits.
    EXPECT_TRUE(std::isnan(round_to_3_decimals(std::nan(""))));
}

// The standard library's fixed-precision conversion is exact too: both must agree everywhere.
TEST(RoundTo3Decimals, AgreesWithExactFixedPointConversion) {
    // Random bit patterns are mostly huge or tiny, where the third decimal settles nothing. Half
    // the draws therefore lie within a million of zero.
    std::uniform_real_distribution<double> moderate(-1e6, 1e6);
    // Enough for the longest case: a sign, 309 digits, a point and three decimals.
    char buf[400];
    for (int i = 0; i < 20000; ++i) {
        const double d = i % 2 ? random_double() : moderate(rng());
        const auto end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 3).ptr;
        // to_chars writes no terminating zero, so the string is built from both ends of the range.
        ASSERT_TRUE(same_double(read_double(std::string(buf, end)), round_to_3_decimals(d)))
            << number_text(d);
    }
}

// ---- expression text -----------------------------------------------------------------------

TEST(ExpressionText, TurnsTokensIntoItemsAndDropsTheRest) {
    // The text is split at white space, and each piece is a number, an operator or dropped. Kept
    // pieces are joined with nothing between them: "12 x 4 + 3" gives "12.0*4.0+3.0", while "5 6 +
    // 1" runs together as "5.06.0+1.0". A number has to fill its whole piece, so "1,000" and "50%"
    // vanish and leave the operator after them at the front. Numbers are rewritten by value:
    // "2.5e+3" becomes "2500.0" and "1e400" becomes "inf".
    const struct {
        const char* said;
        const char* text;
    } cases[] = {
        {"12 x 4 + 3", "12.0*4.0+3.0"},
        {"5 - -3", "5.0--3.0"},
        {"7 ÷ 0", "7.0/0.0"},
        {"2 * 3 / 4", "2.0*3.0/4.0"},
        {"  2\tx\n3  ", "2.0*3.0"},
        {"1,000 + 5", "+5.0"},
        {"explain this", ""},
        {"50% x 2", "*2.0"},
        {"5-3 + 1", "+1.0"},
        {"1/3 x 3", "*3.0"},
        {"X 2 ×", "2.0"},  // only "x" and "÷" stand for operators
        {"5 6 + 1", "5.06.0+1.0"},
        {".5 + 5. + -.25", "0.5+5.0+-0.25"},
        {"+7 -0", "7.0-0.0"},
        {"1e16 1E-5 2.5e+3", "1e+161e-052500.0"},
        {"1e400 -1e400 1e-400 -1e-400", "inf-inf0.0-0.0"},
        {"inf -Infinity NaN +nan iNF", "inf-infnannaninf"},
        {"infinit nan(1) 1_000 0x10 1e 1e+ e5 . - .e1", "-"},
        {"\xff 3 \xc3 + \xc3\xb7", "3.0+/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(expression_text(c.said), c.text) << c.said;
}

// ---- evaluator -----------------------------------------------------------------------------

TEST(Evaluate, ComputesTheGrammarWithPrecedenceAndLeftAssociation) {
    // Products bind before sums, and equal operators group from the left: 8/2/2 is 4/2, so 2.
    // After an operator, or at the start, plus and minus are signs and may repeat: in "5.0--3.0"
    // the first minus subtracts and the second negates, which gives 8. Results are not rounded
    // here, so 0.1+0.2 keeps its full digits.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.0*4.0+3.0", 51.0}, {"2.0+3.0*4.0", 14.0}, {"10.0/4.0", 2.5}, {"8.0/2.0/2.0", 2.0},
        {"8.0-2.0-2.0", 4.0},   {"2.0*3.0/4.0", 1.5},  {"5.0--3.0", 8.0}, {"5.0-3.0", 2.0},
        {"-5.0+3.0", -2.0},     {"+5.0", 5.0},         {"--5.0", 5.0},    {"-+-5.0", 5.0},
        {"2.0*-3.0", -6.0},     {"0.0*-5.0", -0.0},    {"1.5E2", 150.0},  {"1e+16*2.0", 2e16},
        {"1e-05*2.0", 2e-05},   {"5.01e+20", 5.01e20}, {"7", 7.0},        {"1e-400", 0.0},
        {"0.1+0.2", 0.1 + 0.2},
    };
    for (const auto& c : cases) {
        const CalcOutcome out = evaluate(c.text);
        // The value is compared only when there is no fault.
        ASSERT_TRUE(out.ok()) << c.text;
        EXPECT_TRUE(same_double(c.value, out.value)) << c.text;
    }
}

// A number needs digits on both sides of a point and after an exponent, and blanks, brackets and
// words such as "inf" are not part of the grammar. A zero divisor of either sign is reported, even
// for 0.0/0.0, which plain arithmetic would turn into a NaN. A number too large for a double is
// out of range already when it is read: "1.0/1e400" does not become 0.
TEST(Evaluate, ReportsMalformedTextDivisionByZeroAndOverflow) {
    const struct {
        const char* text;
        CalcFault fault;
    } cases[] = {
        {"", CalcFault::Malformed},
        {"5.0**3.0", CalcFault::Malformed},
        {"5.0//3.0", CalcFault::Malformed},
        {"5.06.0", CalcFault::Malformed},
        {"5.06.0+1.0", CalcFault::Malformed},
        {"5.0+", CalcFault::Malformed},
        {"5.0-", CalcFault::Malformed},
        {"-", CalcFault::Malformed},
        {"*5.0", CalcFault::Malformed},
        {"inf", CalcFault::Malformed},
        {"nan+1.0", CalcFault::Malformed},
        {"2.0*inf", CalcFault::Malformed},
        {"5.0e", CalcFault::Malformed},
        {"5.0e+", CalcFault::Malformed},
        {"1.0x2.0", CalcFault::Malformed},
        {"1.0 +2.0", CalcFault::Malformed},
        {"(1.0)", CalcFault::Malformed},
        {"5.", CalcFault::Malformed},
        {".5", CalcFault::Malformed},
        {"7.0/0.0", CalcFault::DivisionByZero},
        {"7.0/-0.0", CalcFault::DivisionByZero},
        {"0.0/0.0", CalcFault::DivisionByZero},
        {"1.0+7.0/0.0*2.0", CalcFault::DivisionByZero},
        {"1e+308*10.0", CalcFault::OutOfRange},
        {"-1e+308-1e+308", CalcFault::OutOfRange},
        {"1e400", CalcFault::OutOfRange},
        {"1.0/1e400", CalcFault::OutOfRange},
    };
    for (const auto& c : cases) {
        const CalcOutcome out = evaluate(c.text);
        ASSERT_FALSE(out.ok()) << c.text << " gave " << out.value;
        EXPECT_EQ(*out.fault, c.fault) << c.text;
    }
    // The exact words matter, since the calculation test further down compares faults by their
    // text.
    EXPECT_STREQ(fault_text(CalcFault::Malformed), "Malformed expression");
    EXPECT_STREQ(fault_text(CalcFault::DivisionByZero), "Division by zero");
    EXPECT_STREQ(fault_text(CalcFault::OutOfRange), "Result out of range");
}

TEST(Evaluate, ReadsSignChainsOfAnyLengthWithoutRecursion) {
    // A parser that called itself once per sign could run out of stack on a million of them.
    const std::string even(1'000'000, '-');
    EXPECT_TRUE(same_double(5.0, evaluate(even + "5.0").value));
    EXPECT_TRUE(same_double(-5.0, evaluate("-" + even + "5.0").value));
    // The first minus subtracts and the other 999,999 are signs. An odd number of them makes -3,
    // and 5 - -3 is 8.
    EXPECT_TRUE(same_double(8.0, evaluate("5.0-" + std::string(999'999, '-') + "3.0").value));
    // Signs alone never reach a number.
    EXPECT_EQ(evaluate(even).fault, CalcFault::Malformed);
}

// Random sign-free expressions against a reference that folds products first, then sums.
TEST(Evaluate, MatchesAReferenceOnRandomExpressions) {
    std::uniform_int_distribution<int> count(1, 12);
    std::uniform_int_distribution<int> pick_op(0, 3);
    // No number is zero, and twelve of them cannot leave the range of a double: the largest
    // product is 1e72. So every expression here must succeed.
    std::uniform_real_distribution<double> magnitude(0.001, 1e6);
    const char ops[] = {'+', '-', '*', '/'};
    for (int round = 0; round < 5000; ++round) {
        const int n = count(rng());
        std::string text;
        // Holds each finished product with its sign already applied.
        std::vector<double> sums;  // signed terms
        double term = 0;
        char term_sign = '+';
        for (int i = 0; i < n; ++i) {
            // Goes through text and back, so that the reference starts from the very double the
            // evaluator reads.
            const double number = read_double(number_text(magnitude(rng())));
            // The first number has no operator before it; this plus is not written and not used.
            const char op = i == 0 ? '+' : ops[pick_op(rng())];
            if (i > 0) text += op;
            text += number_text(number);
            if (i == 0) {
                term = number;
            } else if (op == '*') {
                term *= number;
            } else if (op == '/') {
                term /= number;
            } else {
                // A plus or minus ends the running product and becomes the sign of the next one:
                // 2*3-4*5 stores 6, then -20, and sums to -14.
                sums.push_back(term_sign == '-' ? -term : term);
                term_sign = op;
                term = number;
            }
        }
        // The last product has no operator after it to end it.
        sums.push_back(term_sign == '-' ? -term : term);
        // Added from left to right starting with the first term, because floating-point sums
        // depend on their order and the comparison is bit for bit.
        double expected = sums[0];
        for (std::size_t i = 1; i < sums.size(); ++i) expected += sums[i];
        const CalcOutcome out = evaluate(text);
        ASSERT_TRUE(out.ok()) << text;
        ASSERT_TRUE(same_double(expected, out.value)) << text;
    }
}

// ---- the whole calculation of an utterance -------------------------------------------------

TEST(Calculate, AnswersSpokenExpressionsRounded) {
    // Joins the steps tested above: "2 ÷ 3" becomes "2.0/3.0", evaluates to 0.666... and is
    // rounded to 0.667. The step that meets a large number decides the fault. "1e400 + 1" is
    // already "inf+1.0" in the expression text and so malformed, while "1e308 x 10" is well formed
    // and overflows in the evaluator.
    const struct {
        const char* said;
        const char* text;  // the value's number text, or the fault's text
    } cases[] = {
        {"12 x 4 + 3", "51.0"},
        {"2 + 3 x 4", "14.0"},
        {"10 / 4", "2.5"},
        {"0.1 + 0.2", "0.3"},
        {"1 / 3", "0.333"},
        {"2 ÷ 3", "0.667"},
        {"0.0625 x 1", "0.062"},
        {"1,000 + 5", "5.0"},
        {"0 x -5", "-0.0"},
        {"5 -3", "2.0"},
        {"-5 + 3", "-2.0"},
        {"1e16 x 1", "1e+16"},
        {"123456789012345678 x 1", "1.2345678901234568e+17"},
        {"0.00001 x 1", "0.0"},
        {"1e-400 + 5", "5.0"},
        {"7 ÷ 0", "Division by zero"},
        {"explain this", "Malformed expression"},
        {"5 6 + 1", "Malformed expression"},
        {"1e400 + 1", "Malformed expression"},
        {"nan x 0", "Malformed expression"},
        {"1e308 x 10", "Result out of range"},
    };
    for (const auto& c : cases) {
        const CalcOutcome out = calculate(c.said);
        EXPECT_EQ(out.ok() ? number_text(out.value) : fault_text(*out.fault), c.text) << c.said;
    }
}

// ---- exact integers of the follow-ups ------------------------------------------------------

const char* const k_1e300_digits =
    "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375"
    "0804478640437044438328838781769425232353604305756447921847867069828483872009265758037378302"
    "3379478809005936895323497079994508111903896764088007465274278014249457925878882005684283811"
    "5669472196386865459400540160";
// The largest double is (2^53 - 1) * 2^971, a whole number of 309 digits, written out in full.
const char* const k_max_digits =
    "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586"
    "3276687817154045895351438246423432132688946418276846754670353751698604991057655128207624549"
    "0090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738"
    "177180919299881250404026184124858368";

// Gives the exact digits of the double: 1e300 is the nearest double to that power, not a one with
// 300 zeros. -0.5 gives "0", as an integer has no negative zero. 2^63 is in the table because it
// is one more than a signed 64-bit integer holds.
TEST(TruncateToInteger, DropsTheFractionTowardZeroExactly) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {7.9, "7"},
        {-7.9, "-7"},
        {0.5, "0"},
        {-0.5, "0"},
        {-0.0, "0"},
        {15.0, "15"},
        {k_min_subnormal, "0"},
        {9223372036854775808.0, "9223372036854775808"},
        {1e300, k_1e300_digits},
        {k_max, k_max_digits},
    };
    for (const auto& c : cases) {
        const auto v = truncate_to_integer(c.value);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->str(), c.text);
    }
    // Infinities and NaN have no integer part, so the result is empty.
    EXPECT_FALSE(truncate_to_integer(k_inf));
    EXPECT_FALSE(truncate_to_integer(-k_inf));
    EXPECT_FALSE(truncate_to_integer(std::nan("")));
}

// One sign at most, directly before the digits, and nothing but white space around them. "4.0" and
// "1e3" are refused although their values are whole.
TEST(ReadInteger, TakesAnOptionallySignedDigitRunBetweenWhiteSpace) {
    // Far longer than any built-in integer, to show that the length is not limited to one.
    const std::string long_run(5000, '7');
    const struct {
        std::string text;
        const char* value;  // nullptr: not an integer
    } cases[] = {
        {"42", "42"},       {" -42 ", "-42"},
        {"\t+7\n", "7"},    {"007", "7"},  // leading zeros are decimal, not octal
        {"-0", "0"},        {"12345678901234567890123456789", "12345678901234567890123456789"},
        {"", nullptr},      {"   ", nullptr},
        {"+", nullptr},     {"--5", nullptr},
        {"+-5", nullptr},   {"4 2", nullptr},
        {"10  2", nullptr}, {"by 3", nullptr},
        {"42a", nullptr},   {"4.0", nullptr},
        {"1e3", nullptr},   {"0x10", nullptr},
        {"1_000", nullptr}, {"\xd9\xa1\xd9\xa2", nullptr},  // digits of another script
        {"\xff", nullptr},
    };
    for (const auto& c : cases) {
        const auto v = read_integer(c.text);
        // A null value marks a text that must be refused.
        if (!c.value) {
            EXPECT_FALSE(v) << c.text;
            continue;
        }
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->str(), c.value);
    }
    EXPECT_EQ(read_integer(long_run)->str(), long_run);
    EXPECT_EQ(read_integer(" -" + long_run)->str(), "-" + long_run);
}

TEST(TrueQuotient, RoundsOnceToTheNearestDouble) {
    // Operands that are exact doubles: IEEE division is correctly rounded, so it is the oracle.
    std::uniform_int_distribution<std::int64_t> operand(-(std::int64_t{1} << 53),
                                                        std::int64_t{1} << 53);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t a = operand(rng());
        // The shift varies the size of the divisor: at 49 places it is between -16 and 16, so
        // quotients of very different magnitudes are tried.
        std::int64_t b = operand(rng()) >> (i % 50);
        // A shifted divisor can reach 0, which has no quotient.
        if (b == 0) b = 1;
        ASSERT_TRUE(same_double(static_cast<double>(a) / static_cast<double>(b),
                                true_quotient(BigInt(a), BigInt(b))))
            << a << " / " << b;
    }
}

TEST(TrueQuotient, IsExactForHugeDivisorsAndSubnormalResults) {
    // a / 10^k is the decimal "a e-k", which from_chars reads correctly rounded.
    std::uniform_int_distribution<int> digit_count(1, 60);
    // Up to 420 places reach past the smallest subnormal, so normal, subnormal and vanishing
    // results all occur.
    std::uniform_int_distribution<int> power(0, 420);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 3000; ++i) {
        // The first digit is 1 to 9, since Boost reads a string with a leading zero as octal.
        std::string digits(1, static_cast<char>('1' + digit(rng()) % 9));
        // The length is drawn once, at the start of the loop, and counts the digit already
        // written.
        for (int n = digit_count(rng()); n > 1; --n)
            digits += static_cast<char>('0' + digit(rng()));
        const int k = power(rng());
        const std::string decimal = digits + "e-" + std::to_string(k);
        double expected = 0;
        const auto [end, ec] =
            std::from_chars(decimal.data(), decimal.data() + decimal.size(), expected);
        // With at most 60 digits and no positive exponent the number cannot be too large, so out
        // of range means too small here.
        if (ec == std::errc::result_out_of_range) expected = 0.0;  // below the smallest subnormal
        const BigInt a(digits);
        const BigInt b = boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(k));
        ASSERT_TRUE(same_double(expected, true_quotient(a, b))) << decimal;
        // Also checks the sign of a vanished result: where 0.0 is expected above, this must be
        // -0.0.
        ASSERT_TRUE(same_double(-expected, true_quotient(-a, b))) << decimal;
    }
    // 1/2^1074 is the smallest subnormal, so the quotients below are simple fractions of it:
    // 1/2^1075 is half of it, 3/2^1076 three quarters and 3/2^1075 one and a half.
    const BigInt two_1074 = BigInt(1) << 1074;
    EXPECT_TRUE(same_double(k_min_subnormal, true_quotient(1, two_1074)));
    EXPECT_TRUE(same_double(0.0, true_quotient(1, two_1074 * 2)));  // a tie: even is zero
    EXPECT_TRUE(same_double(k_min_subnormal, true_quotient(3, two_1074 * 4)));
    EXPECT_TRUE(same_double(2 * k_min_subnormal, true_quotient(3, two_1074 * 2)));  // tie to even
    // The integer 0 has no sign, so the sign of the divisor decides, as in floating-point
    // division.
    EXPECT_TRUE(same_double(-0.0, true_quotient(0, -5)));
    EXPECT_TRUE(same_double(0.0, true_quotient(0, 5)));
    EXPECT_TRUE(same_double(k_max, true_quotient(*truncate_to_integer(k_max), 1)));
    // 2^1024 is the first power of two beyond the largest double, so it becomes infinity.
    EXPECT_TRUE(same_double(k_inf, true_quotient(BigInt(1) << 1024, 1)));
}

// The last result loses its fraction before anything else: 7.9 times 2 is 14, and 0.333 divided by
// 7 is 0. Division answers with the number text of a double, the other three with all the digits
// of an exact integer. The double written as 9223372036854775807.0 is really 2^63, so adding 1
// ends in 809.
TEST(FollowUpText, ComputesFromTheTruncatedLastResult) {
    // The table keeps a pointer to these characters, so the string has to outlive it.
    const std::string ten_1000 = "1" + std::string(1000, '0');
    const struct {
        FollowUp op;
        double last;
        std::string operand;
        const char* text;  // nullptr: no answer
    } cases[] = {
        {FollowUp::Divide, 15.0, " 4", "3.75"},
        {FollowUp::Divide, 10.0, "3", "3.3333333333333335"},
        {FollowUp::Divide, 15.0, "3", "5.0"},
        {FollowUp::Divide, -15.0, "4", "-3.75"},
        {FollowUp::Divide, 0.333, "7", "0.0"},
        {FollowUp::Divide, 0.333, "-7", "-0.0"},
        {FollowUp::Divide, 1e308, "3", "3.333333333333333e+307"},
        {FollowUp::Divide, 7.0, "1" + std::string(310, '0'), "7e-310"},
        {FollowUp::Divide, 1.0, ten_1000, "0.0"},
        {FollowUp::Divide, 15.0, "0", nullptr},
        {FollowUp::Divide, 15.0, "-0", nullptr},
        {FollowUp::Multiply, 0.333, " 3", "0"},
        {FollowUp::Multiply, 7.9, "2", "14"},
        {FollowUp::Multiply, -7.9, "2", "-14"},
        {FollowUp::Multiply, 1e20, "99999999999999999999",
         "9999999999999999999900000000000000000000"},
        {FollowUp::Multiply, 1e300, "1", k_1e300_digits},
        {FollowUp::Multiply, 1.0, ten_1000, ten_1000.c_str()},
        {FollowUp::Add, 15.0, " 1", "16"},
        {FollowUp::Add, 15.0, "+5", "20"},
        {FollowUp::Add, 15.0, "-5", "10"},
        {FollowUp::Add, 15.0, "\t 007 \n", "22"},
        {FollowUp::Add, 9223372036854775807.0, "1", "9223372036854775809"},
        {FollowUp::Subtract, 15.0, "20", "-5"},
        {FollowUp::Subtract, -0.9, "0", "0"},
        {FollowUp::Add, 15.0, "", nullptr},
        {FollowUp::Add, 15.0, "10  2", nullptr},
        {FollowUp::Multiply, 15.0, " by 3", nullptr},
        {FollowUp::Add, 15.0, "5.0", nullptr},
        {FollowUp::Add, k_inf, "1", nullptr},
        {FollowUp::Subtract, -k_inf, "1", nullptr},
        {FollowUp::Multiply, std::nan(""), "1", nullptr},
    };
    for (const auto& c : cases) {
        const auto text = follow_up_text(c.op, c.last, c.operand);
        // No answer comes from an operand that is not an integer, a divisor of zero, or a last
        // result that is infinite or NaN.
        if (!c.text) {
            // The message is evaluated only if the check fails, so the optional is read only when
            // it holds a text.
            EXPECT_FALSE(text) << c.operand << " gave " << *text;
            continue;
        }
        ASSERT_TRUE(text) << c.operand;
        EXPECT_EQ(*text, c.text) << c.operand;
    }
}

}  // namespace
}  // namespace mavu::commands
