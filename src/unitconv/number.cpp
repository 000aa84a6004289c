#include "unitconv/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace mavu::unitconv {
namespace {

// A double's largest integer has 309 digits; more digits can only be beyond its range.
constexpr std::size_t k_max_digits = 309;
// Exponents are read up to this size; any larger one is just as far out of range (or, for a
// negative exponent, just as surely zero), and reading no further keeps long runs cheap.
constexpr long long k_exponent_cap = 1'000'000;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digit_run(std::string_view text, std::size_t from) {
    while (from < text.size() && is_digit(text[from])) ++from;
    return from;
}

bool number_starts_at(std::string_view text, std::size_t i) {
    if (is_digit(text[i])) return true;
    return (text[i] == '.' || text[i] == ',') && i + 1 < text.size() && is_digit(text[i + 1]);
}

long long read_exponent(std::string_view exponent) {
    if (exponent.empty()) return 0;
    const bool negative = exponent.front() == '-';
    if (exponent.front() == '+' || exponent.front() == '-') exponent.remove_prefix(1);
    long long value = 0;
    for (char c : exponent) {
        value = std::min(value * 10 + (c - '0'), k_exponent_cap);
    }
    return negative ? -value : value;
}

std::string_view without_leading_zeros(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

// The nearest double to a decimal text; nothing when it lies beyond the range of a double.
// Texts too small for a double read as zero.
std::optional<double> read_double(std::string_view text) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        if (text.find('e') == std::string_view::npos && text.starts_with("0.")) return 0.0;
        return std::nullopt;
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<Number> parse_integer(std::string_view integer, long long exponent) {
    Number n;
    n.kind = Number::Kind::Integer;
    const auto digits = without_leading_zeros(integer);
    if (digits.empty()) {
        n.digits = "0";
        return n;
    }
    if (digits.size() + static_cast<std::size_t>(exponent) > k_max_digits) return std::nullopt;
    n.digits = std::string(digits) + std::string(static_cast<std::size_t>(exponent), '0');
    const auto value = read_double(n.digits);
    if (!value) return std::nullopt;
    n.value = *value;
    return n;
}

// The arithmetic of a double request, step by step: the integer part and the fraction are each
// rounded to a double and added, then the sum is scaled by the power of ten.
std::optional<Number> parse_double(std::string_view integer, std::string_view fraction,
                                   long long exponent) {
    const auto digits = without_leading_zeros(integer);
    if (digits.size() > k_max_digits) return std::nullopt;
    const auto whole = digits.empty() ? std::optional<double>(0.0) : read_double(digits);
    if (!whole) return std::nullopt;
    double value = *whole;
    if (!fraction.empty()) {
        const auto part = read_double("0." + std::string(fraction));
        if (!part) return std::nullopt;
        value += *part;
    }
    // The power of ten is read as a decimal, so it is the nearest double on every system (the
    // C library's pow need not round correctly); below the smallest double it is zero.
    if (exponent < 0) {
        const auto scale = read_double("1e" + std::to_string(exponent));
        value *= scale.value_or(0.0);
    }
    if (exponent > 0) {
        const auto scale = read_double("1e" + std::to_string(exponent));
        if (!scale) return std::nullopt;
        value *= *scale;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return Number{Number::Kind::Double, {}, value};
}

}  // namespace

std::optional<NumberMatch> find_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !number_starts_at(text, i)) ++i;
    if (i == text.size()) return std::nullopt;
    NumberMatch m;
    m.begin = i;
    std::size_t end = digit_run(text, i);
    m.integer = text.substr(i, end - i);
    if (end < text.size() && (text[end] == '.' || text[end] == ',')) {
        const std::size_t from = end + 1;
        end = digit_run(text, from);
        m.fraction = text.substr(from, end - from);
    }
    if (end < text.size() && text[end] == 'e') {
        std::size_t from = end + 1;
        std::size_t digits = from;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
        const std::size_t stop = digit_run(text, digits);
        if (stop > digits) {
            m.exponent = text.substr(from, stop - from);
            end = stop;
        }
    }
    m.end = end;
    return m;
}

std::optional<Number> parse_number(const NumberMatch& match) {
    const long long exponent = read_exponent(match.exponent);
    if (match.fraction.empty() && exponent >= 0) return parse_integer(match.integer, exponent);
    return parse_double(match.integer, match.fraction, exponent);
}

std::string shortest_text(double value) {
    char buf[64];
    const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(sci.ptr - buf));
    const auto e = text.find('e');
    if (!std::isfinite(value) || e == std::string_view::npos) return std::string(text);
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(),
                    exponent);
    if (exponent < -4 || exponent >= 16) return std::string(text);

    const std::string sign = text.front() == '-' ? "-" : "";
    std::string digits;
    for (char c : text.substr(sign.size(), e - sign.size()))
        if (is_digit(c)) digits += c;
    if (exponent < 0) return sign + "0." + std::string(-exponent - 1, '0') + digits;
    const auto int_len = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= int_len)
        return sign + digits + std::string(int_len - digits.size(), '0') + ".0";
    return sign + digits.substr(0, int_len) + "." + digits.substr(int_len);
}

std::string integer_digits(double value) {
    if (value == 0) return "0";
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
}

std::string written_number(const Number& number) {
    if (number.kind == Number::Kind::Integer) return number.digits;
    return shortest_text(number.value);
}

std::string source_number(const Number& number) {
    if (number.kind == Number::Kind::Integer) return number.digits;
    if (std::isfinite(number.value) && std::trunc(number.value) == number.value)
        return integer_digits(number.value);
    return shortest_text(number.value);
}

NicerNumber nicer_number(double value) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    std::string text(buf, r.ptr);
    const auto point = text.find('.');
    if (point == std::string::npos) return {text, false};
    if (text.compare(point + 1, std::string::npos, "0000") == 0) {
        text.resize(point);
        if (text == "-0") text = "0";
        return {text, text == "1"};
    }
    while (text.back() == '0') text.pop_back();
    return {text, false};
}

}  // namespace mavu::unitconv
