/*
 * Works out spoken arithmetic in two stages: the numbers and operators of an utterance are
 * rewritten as one compact expression, which a recursive-descent evaluator computes in doubles
 * before the result is rounded to three decimals. Follow-up questions take another path: the last
 * result is cut to a whole number and combined with a second one as big integers, so products and
 * sums stay exact. Calculation faults travel inside the outcome, and an empty optional marks a
 * follow-up that cannot be answered.
 */
#include "commands/calc_math.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace mavu::commands {
namespace {

using std::uint64_t;

constexpr std::string_view k_white_space = " \t\n\v\f\r";
constexpr std::string_view k_divide_sign = "÷";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t count_digits(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i - from;
}

// lower must already be in lower case. Both ends are given to std::equal, so texts of different
// length differ: "in" is not "inf".
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// digits [. [digits]] or . digits, then an optional exponent; nothing else.
bool is_unsigned_decimal(std::string_view text) {
    std::size_t i = count_digits(text, 0);
    std::size_t mantissa_digits = i;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = count_digits(text, i + 1);
        mantissa_digits += fraction;
        i += 1 + fraction;
    }
    // "5." and ".5" have a digit and pass; "." and "e5" have none before the exponent.
    if (mantissa_digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent_digits = count_digits(text, i);
        if (exponent_digits == 0) return false;
        i += exponent_digits;
    }
    return i == text.size();
}

// The decimal exponent of the first non-zero digit of a valid unsigned decimal, saturated far
// beyond the double range. Only its sign is used, to tell overflow from underflow.
std::int64_t leading_exponent(std::string_view text) {
    const std::size_t int_len = count_digits(text, 0);
    const std::size_t e_pos = text.find_first_of("eE");
    std::int64_t exponent = 0;
    if (e_pos != std::string_view::npos) {
        std::size_t i = e_pos + 1;
        const bool negative = text[i] == '-';
        if (text[i] == '+' || text[i] == '-') ++i;
        // The cap keeps the sum at about 1.1e13 or less however many digits follow, so it cannot
        // overflow.
        for (; i < text.size(); ++i)
            exponent =
                std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), std::int64_t{1} << 40);
        if (negative) exponent = -exponent;
    }
    const std::string_view mantissa = text.substr(0, e_pos);
    // In "250" the 2 is at index 0 of 3 whole digits, place 2. In "0.05" the 5 is at index 3 with
    // 1 whole digit, place -2: the point's own index makes up for the missing one.
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    const std::int64_t place = first < int_len ? static_cast<std::int64_t>(int_len - first - 1)
                                               : -static_cast<std::int64_t>(first - int_len);
    return place + exponent;
}

// The double nearest to a valid unsigned decimal; an infinity beyond the double range, zero below.
double read_unsigned_decimal(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports too large and too small alike and leaves value untouched, so the sign
    // decides: "1e400" gives infinity, "1e-400" gives 0.
    if (ec == std::errc::result_out_of_range) return leading_exponent(text) > 0 ? HUGE_VAL : 0.0;
    return value;
}

// Recursive descent over m_text: expression handles + and -, term * and /, factor the signs,
// literal the digits, each moving m_pos past what it used. Nothing resets m_pos, so one object
// serves one run.
class Evaluator {
  public:
    explicit Evaluator(std::string_view text) : m_text(text) {}

    CalcOutcome run() {
        try {
            const double value = expression();
            // A literal takes a point only with a digit after it, so "5." leaves the point unread
            // and ends here.
            if (m_pos != m_text.size()) return fail(CalcFault::Malformed);
            // Finite literals can still overflow together: 1e308*10 is infinite.
            if (!std::isfinite(value)) return fail(CalcFault::OutOfRange);
            return CalcOutcome{value, std::nullopt};
        } catch (const CalcFault fault) {
            return fail(fault);
        }
    }

  private:
    static CalcOutcome fail(CalcFault fault) { return CalcOutcome{0, fault}; }

    bool take(char c) {
        if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }

    // Looping rather than recursing to the right groups from the left: 10-4-3 is (10-4)-3 = 3.
    double expression() {
        double value = term();
        for (;;) {
            if (take('+')) {
                value += term();
            } else if (take('-')) {
                value -= term();
            } else {
                return value;
            }
        }
    }

    double term() {
        double value = factor();
        for (;;) {
            if (take('*')) {
                value *= factor();
            } else if (take('/')) {
                const double divisor = factor();
                // Checked before dividing, which would give infinity or NaN and could be reported
                // as out of range. Negative zero also compares equal to 0.
                if (divisor == 0) throw CalcFault::DivisionByZero;
                value /= divisor;
            } else {
                return value;
            }
        }
    }

    // A sign chain is counted in a loop rather than by recursion, so that no utterance can
    // exhaust the stack; negation is exact, so the result is the same.
    double factor() {
        bool negative = false;
        for (;;) {
            if (take('-')) {
                negative = !negative;
            } else if (!take('+')) {
                break;
            }
        }
        const double value = literal();
        return negative ? -value : value;
    }

    double literal() {
        const std::size_t start = m_pos;
        const std::size_t int_digits = count_digits(m_text, m_pos);
        // A literal must begin with a digit. ".5" fails here, though expression_text has already
        // made it "0.5"; the "inf" and "nan" that number_text can write fail too.
        if (int_digits == 0) throw CalcFault::Malformed;
        m_pos += int_digits;
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == '.' && is_digit(m_text[m_pos + 1]))
            m_pos += 1 + count_digits(m_text, m_pos + 1);
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
            const std::size_t exponent_digits = count_digits(m_text, m_pos);
            if (exponent_digits == 0) throw CalcFault::Malformed;
            m_pos += exponent_digits;
        }
        const double value = read_unsigned_decimal(m_text.substr(start, m_pos - start));
        if (std::isinf(value)) throw CalcFault::OutOfRange;
        return value;
    }

    // A view, so the text must outlive the evaluator.
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The operator an operator token stands for, or 0.
char operator_of(std::string_view token) {
    if (token == "x" || token == "*") return '*';
    if (token == k_divide_sign || token == "/") return '/';
    if (token == "+" || token == "-") return token[0];
    return 0;
}

std::string_view trim_white_space(std::string_view text) {
    const std::size_t first = text.find_first_not_of(k_white_space);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(k_white_space);
    return text.substr(first, last - first + 1);
}

// |value| = mantissa * 2^exponent exactly, mantissa in [2^52, 2^53). For finite non-zero values.
void split_double(double value, uint64_t& mantissa, int& exponent) {
    // frexp gives a fraction in [0.5, 1), even for subnormals, so 53 bits make it whole. For 1.5
    // it is 0.75 with e = 1: mantissa 3 * 2^51, exponent -52.
    int e = 0;
    const double fraction = std::frexp(std::fabs(value), &e);
    mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    exponent = e - 53;
}

}  // namespace

// Fixed notation for decimal exponents -4 to 15, scientific outside them. The fixed form has at
// least one digit after the point: 12 gives "12.0".
std::string number_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The shortest round-trip digits come from to_chars; only their placement is ours.
    char buf[40];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e_pos = sci.find('e');
    // from_chars takes no leading plus, so it is skipped; a minus is part of the number.
    const std::size_t exp_start = e_pos + (sci[e_pos + 1] == '+' ? 2 : 1);
    int exponent = 0;
    std::from_chars(sci.data() + exp_start, sci.data() + sci.size(), exponent);
    if (exponent >= 16 || exponent < -4) return std::string(sci);

    std::string_view mantissa = sci.substr(0, e_pos);
    std::string out;
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa)
        if (c != '.') digits += c;
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto int_len = static_cast<std::size_t>(exponent + 1);
    // For 1200 the digits are "12" and int_len is 4, so two zeros fill up: "1200.0". For 12.75,
    // "1275" is split after two digits.
    if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, int_len);
        out += '.';
        out.append(digits, int_len);
    }
    return out;
}

// Rounds the double's exact binary value, halves to even, using integers so that multiplying by
// 1000 adds no error of its own.
double round_to_3_decimals(double value) {
    if (!std::isfinite(value) || value == 0) return value;
    uint64_t mantissa = 0;
    int exponent = 0;
    split_double(value, mantissa, exponent);
    if (exponent >= 0) return value;  // a whole number already
    // value * 1000 = scaled * 2^exponent, exactly; scaled < 2^63.
    const uint64_t scaled = mantissa * 1000;
    const int shift = -exponent;
    uint64_t thousandths = 0;
    // With a shift of 64 or more, scaled is below half a unit: the value rounds to zero.
    if (shift < 64) {
        thousandths = scaled >> shift;
        const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
        // For 0.0625 thousandths is 62 and rest equals half (62.5): 62 is even and stays, giving
        // 0.062.
        const uint64_t half = uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (thousandths & 1))) ++thousandths;
    }
    // The nearest double to thousandths / 1000 is what from_chars reads from its decimal text.
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, thousandths);
    end = std::copy_n("e-3", 3, end);
    double rounded = 0;
    std::from_chars(buf, end, rounded);
    // split_double dropped the sign. A small negative keeps it too: -0.0001 gives -0.0.
    return std::signbit(value) ? -rounded : rounded;
}

const char* fault_text(CalcFault fault) {
    switch (fault) {
        case CalcFault::Malformed:
            return "Malformed expression";
        case CalcFault::DivisionByZero:
            return "Division by zero";
        case CalcFault::OutOfRange:
            return "Result out of range";
    }
    return "Malformed expression";
}

// White space is not skipped: "2+3" gives 5, while "2 + 3" is malformed. expression_text writes
// none.
CalcOutcome evaluate(std::string_view text) {
    return Evaluator(text).run();
}

// One sign at most is taken off, so "--5" is no number, nor is a lone "-", which leaves an empty
// body.
std::optional<double> read_decimal_token(std::string_view token) {
    bool negative = false;
    std::string_view body = token;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    double value = 0;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        value = HUGE_VAL;
    } else if (equals_ignoring_case(body, "nan")) {
        value = std::nan("");
    } else if (is_unsigned_decimal(body)) {
        value = read_unsigned_decimal(body);
    } else {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// "what is 12 x 4 + .5" becomes "12.0*4.0+0.5". Dropped words leave no gap, so "5 apples 3"
// becomes "5.03.0", which is malformed.
std::string expression_text(std::string_view said) {
    std::string text;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t start = said.find_first_not_of(k_white_space, pos);
        if (start == std::string_view::npos) break;
        pos = std::min(said.find_first_of(k_white_space, start), said.size());
        const std::string_view token = said.substr(start, pos - start);
        if (const char op = operator_of(token)) {
            text += op;
        } else if (const auto number = read_decimal_token(token)) {
            text += number_text(*number);
        }
        // Any other token is dropped without trace.
    }
    return text;
}

CalcOutcome calculate(std::string_view said) {
    CalcOutcome outcome = evaluate(expression_text(said));
    if (outcome.ok()) outcome.value = round_to_3_decimals(outcome.value);
    return outcome;
}

// Cuts toward zero: 2.7 gives 2, -2.7 gives -2. Infinity and NaN have no whole part.
std::optional<BigInt> truncate_to_integer(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    if (whole == 0) return BigInt(0);
    uint64_t mantissa = 0;
    int exponent = 0;
    split_double(whole, mantissa, exponent);
    BigInt result(mantissa);
    // A whole number has no set bits below 2^0, so the right shift drops only zeros.
    if (exponent >= 0) {
        result <<= exponent;
    } else {
        result >>= -exponent;
    }
    return whole < 0 ? BigInt(-result) : result;
}

// White space around the number is allowed, then one sign; the rest must be digits, so "12.0" and
// an empty text give nothing.
std::optional<BigInt> read_integer(std::string_view text) {
    std::string_view body = trim_white_space(text);
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body.empty() || count_digits(body, 0) != body.size()) return std::nullopt;
    // Read in chunks of 19 digits, the most a 64-bit word always holds.
    static constexpr std::size_t k_chunk = 19;
    BigInt value = 0;
    for (std::size_t i = 0; i < body.size(); i += k_chunk) {
        const std::string_view chunk = body.substr(i, k_chunk);
        uint64_t part = 0;
        // Grows to 10 to the chunk's length; 10^19 still fits under 2^64. A 20-digit number is
        // read as 19 digits, then multiplied by 10 for the last.
        uint64_t scale = 1;
        for (const char c : chunk) {
            part = part * 10 + static_cast<uint64_t>(c - '0');
            scale *= 10;
        }
        value *= scale;
        value += part;
    }
    return negative ? BigInt(-value) : value;
}

// b must not be zero. Dividing the integers and rounding once avoids the error of first rounding
// both to doubles, and works when either is too large for one.
double true_quotient(const BigInt& a, const BigInt& b) {
    using boost::multiprecision::msb;
    const bool negative = (a < 0) != (b < 0);
    const BigInt num = abs(a);
    const BigInt den = abs(b);
    // Zero has no highest bit for msb to find. The sign is kept: 0 / -5 gives -0.0.
    if (num == 0) return negative ? -0.0 : 0.0;
    // num / den = (q + r / den') * 2^-shift with q >= 2^55: enough bits to round once, exactly.
    const long shift = 56 + static_cast<long>(msb(den)) - static_cast<long>(msb(num));
    // For 1/3 shift is 56 + 1 - 0 = 57, so q is 2^57 / 3 cut to a whole number, between 2^55 and
    // 2^56; r keeps what was cut.
    BigInt q;
    BigInt r;
    if (shift >= 0) {
        divide_qr(BigInt(num << shift), den, q, r);
    } else {
        divide_qr(num, BigInt(den << -shift), q, r);
    }
    // The result's last bit: 53 significant bits, or the subnormal limit 2^-1074.
    const long top = static_cast<long>(msb(q)) - shift;
    const long last = std::max(top - 52, -1074L);
    const long dropped = last + shift;  // at least 3
    BigInt kept = q >> dropped;
    const BigInt rest = q - (kept << dropped);
    const BigInt half = BigInt(1) << (dropped - 1);
    // A rest of exactly half is a tie only if r is 0 as well; with r above 0 the true value lies
    // past the middle and rounds up.
    if (rest > half || (rest == half && (r != 0 || (kept & 1) != 0))) ++kept;
    // kept <= 2^53, so the conversion is exact and ldexp rounds nothing (it may overflow).
    const double magnitude =
        std::ldexp(static_cast<double>(kept.convert_to<uint64_t>()), static_cast<int>(last));
    return negative ? -magnitude : magnitude;
}

// The last result loses its decimals first: 7.9 divided by "2" is 7 / 2 = "3.5". Division gives a
// decimal text ("3.0" for 6 / 2), the other operations whole digits.
std::optional<std::string> follow_up_text(FollowUp op, double last_result,
                                          std::string_view operand_text) {
    const auto a = truncate_to_integer(last_result);
    if (!a) return std::nullopt;
    const auto b = read_integer(operand_text);
    if (!b) return std::nullopt;
    switch (op) {
        case FollowUp::Divide:
            if (*b == 0) return std::nullopt;
            return number_text(true_quotient(*a, *b));
        case FollowUp::Multiply:
            return BigInt(*a * *b).str();
        case FollowUp::Add:
            return BigInt(*a + *b).str();
        case FollowUp::Subtract:
            return BigInt(*a - *b).str();
    }
    return std::nullopt;
}

}  // namespace mavu::commands
