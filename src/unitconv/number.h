#pragma once
// Reading the number of a request and writing numbers back as text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mavu::unitconv {

/// Where the first number of a text is, and its parts. The number starts at the first digit,
/// or at the first "." or "," directly followed by a digit: a run of digits (maybe empty),
/// then optionally "." or "," and a run of digits (maybe empty), then optionally "e", an
/// optional sign and at least one digit. A minus sign before it is not part of it.
struct NumberMatch {
    std::size_t begin = 0;
    std::size_t end = 0;        ///< one past the last character of the number
    std::string_view integer;   ///< the integer digits, maybe empty
    std::string_view fraction;  ///< the digits after the decimal mark, maybe empty
    std::string_view exponent;  ///< the sign and digits after "e"; empty when there is none
};

/// The first number of the text (RE_NUMBER's first match), or nothing.
std::optional<NumberMatch> find_number(std::string_view text);

/// A number as a request gives it: an integer, kept exactly, or a double.
struct Number {
    enum class Kind { Integer, Double };
    Kind kind = Kind::Integer;
    std::string digits;  ///< Integer: its decimal digits without leading zeros ("0" for zero)
    double value = 0;    ///< the value as a double (for an Integer the nearest double)
};

/// The number of a match: an integer, or a double when the match has a non-empty fraction or
/// a negative exponent. The integer part plus the fraction digits over 10 to the power of their
/// count, times 10 to the power of the exponent. Nothing when the value lies beyond the range of
/// a double ("1e400").
std::optional<Number> parse_number(const NumberMatch& match);

/// The shortest decimal text that reads back as the same double, laid out as fixed point from
/// 1e-4 up to 1e16 ("0.0001", "1.5", "42.0") and in exponent form outside that range ("1e-05",
/// "1e+16").
std::string shortest_text(double value);

/// The digits of an integral double, exactly ("1e+20" gives "100000000000000000000"); zero is
/// "0" whatever its sign.
std::string integer_digits(double value);

/// The number as a request wrote it: an integer's digits, or a double's shortest text ("1.0"
/// included).
std::string written_number(const Number& number);

/// The number on the source side of an answer: integer digits for an integer or an integral
/// double ("1.0" gives "1"), else the shortest text ("1.5", "1e-05").
std::string source_number(const Number& number);

/// The target side of an answer: the value rounded to four decimal places (the exact value
/// rounded, an exact tie to the even digit); integer digits when that is integral, else four
/// decimals with trailing zeros removed ("0.5"). `one` tells whether the rounded value is
/// exactly 1.
struct NicerNumber {
    std::string text;
    bool one = false;
};
NicerNumber nicer_number(double value);

}  // namespace mavu::unitconv
