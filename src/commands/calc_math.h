#pragma once
// The calculator's arithmetic, free of rules and services: the number text of a double, rounding
// to 3 decimals, the expression evaluator, and the exact integer arithmetic of the follow-ups.
// Every function is pure and safe from any thread.

#include <optional>
#include <string>
#include <string_view>

#include <boost/multiprecision/cpp_int.hpp>

namespace mavu::commands {

using BigInt = boost::multiprecision::cpp_int;

/// The text of a double wherever the calculator shows or speaks one: the shortest decimal that
/// reads back as the same double, with at least one digit after the point ("15.0", "2.5",
/// "0.333", "-0.0"). A value whose decimal exponent is 16 or more, or below -4, is written in
/// exponent form: the shortest mantissa digits, "e", a sign and at least two exponent digits
/// ("1e+16", "1.2345678901234568e+17", "1e-05"). Infinities are "inf" and "-inf", any
/// not-a-number is "nan".
std::string number_text(double value);

/// The exact value of the double rounded to the nearest multiple of 0.001, an exact tie going to
/// the even last digit (0.0625 gives 0.062, 0.1875 gives 0.188), returned as the double nearest
/// to that decimal. The sign is kept (-0.0001 gives -0.0); infinities and not-a-number are
/// returned as they are.
double round_to_3_decimals(double value);

/// Why an expression has no value. Each has its own text (fault_text).
enum class CalcFault { Malformed, DivisionByZero, OutOfRange };

/// "Malformed expression", "Division by zero", "Result out of range".
const char* fault_text(CalcFault fault);

/// A value, or the fault that stopped the calculation.
struct CalcOutcome {
    double value = 0;
    std::optional<CalcFault> fault;

    bool ok() const { return !fault; }
};

/// Evaluates arithmetic text in this small grammar, with IEEE double arithmetic:
///   expression = term { ("+" | "-") term }
///   term       = factor { ("*" | "/") factor }
///   factor     = ("+" | "-") factor | literal
///   literal    = digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
/// Operators associate to the left; a sign binds tighter than "*" and "/", which bind tighter
/// than "+" and "-". Anything else (white space, letters, an empty text, a text that ends after
/// an operator, a literal directly followed by "." or another literal) is Malformed; the whole
/// text must be consumed. Dividing by zero is DivisionByZero. A literal beyond the double range,
/// or a result that is not finite, is OutOfRange. Sign chains of any length are read without
/// recursion.
CalcOutcome evaluate(std::string_view text);

/// The evaluator's text for an utterance: the utterance split at runs of white space, each token
/// turned into an item or dropped, and the items written one after another with nothing between
/// them. "x" becomes "*", "÷" becomes "/"; "+", "-", "*" and "/" stay; a token that reads as a
/// whole as a decimal number (read_decimal_token) becomes its number_text; every other token is
/// dropped. "12 x 4 + 3" gives "12.0*4.0+3.0"; "5 - -3" gives "5.0--3.0".
std::string expression_text(std::string_view said);

/// Reads a token as a decimal floating-point number: an optional sign, digits with an optional
/// decimal point and fraction (digits on at least one side of the point), an optional exponent
/// ("e" or "E", an optional sign, digits); or "inf", "infinity" or "nan" in any letter case,
/// with an optional sign. The value is the double nearest to the decimal; beyond the double
/// range it is an infinity, below it a zero of the same sign. Nothing for any other text.
std::optional<double> read_decimal_token(std::string_view token);

/// The whole expression calculation of an utterance: expression_text, evaluate, then
/// round_to_3_decimals of the value.
CalcOutcome calculate(std::string_view said);

/// The four operations that continue from the last calculator result.
enum class FollowUp { Divide, Multiply, Add, Subtract };

/// The double truncated toward zero, exactly (7.9 gives 7, -7.9 gives -7, 1e300 gives all its
/// digits). Nothing for an infinity or not-a-number.
std::optional<BigInt> truncate_to_integer(double value);

/// An optionally signed ("+" or "-") run of decimal digits of any length, with leading and
/// trailing white space (space, tab, line break, vertical tab, form feed, carriage return)
/// ignored. Nothing for any other text, the empty text included.
std::optional<BigInt> read_integer(std::string_view text);

/// The double nearest to the true quotient a / b (ties to even), subnormal results included,
/// an infinity when it is beyond the double range. Negative, zero included, when the signs of a
/// and b differ. Precondition: b is not 0.
double true_quotient(const BigInt& a, const BigInt& b);

/// The text of one follow-up from the last result and the operand text: the last result
/// truncated toward zero, the operand read with read_integer; for Divide the true quotient's
/// number_text (3.75, "5.0", "3.3333333333333335"), for the others the exact integer result in
/// plain decimal ("20", "-7"). Nothing when the last result cannot be taken as an integer, the
/// operand is not an integer, or the divisor is 0.
std::optional<std::string> follow_up_text(FollowUp op, double last_result,
                                          std::string_view operand_text);

}  // namespace mavu::commands
