#include "unitconv/quantity.h"

#include <cmath>
#include <cstdint>
#include <numeric>

namespace mavu::unitconv {
namespace {

// An unsigned 128-bit integer made of two 64-bit halves: a scale's parts are below 2^64, so the
// parts of a ratio of two scales are below 2^128. Plain halves keep it the same on every compiler.
struct Wide {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;

    static Wide product(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
        const std::uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
        const std::uint64_t low = a_lo * b_lo;
        const std::uint64_t mid1 = a_hi * b_lo;
        const std::uint64_t mid2 = a_lo * b_hi;
        const std::uint64_t carry =
            ((low >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu)) >> 32;
        return {a_hi * b_hi + (mid1 >> 32) + (mid2 >> 32) + carry, a * b};
    }
    bool bit(int i) const { return ((i >= 64 ? hi >> (i - 64) : lo >> i) & 1u) != 0; }
    bool is_zero() const { return hi == 0 && lo == 0; }
    bool below_bit(int n) const { return n >= 64 ? hi >> (n - 64) == 0 : hi == 0 && lo >> n == 0; }
    friend bool operator>=(const Wide& a, const Wide& b) {
        return a.hi != b.hi ? a.hi > b.hi : a.lo >= b.lo;
    }
    // Modulo 2^128.
    friend Wide operator-(const Wide& a, const Wide& b) {
        return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), a.lo - b.lo};
    }
    // Twice the value modulo 2^128, and the bit that left.
    bool double_and_carry() {
        const bool carry = (hi >> 63) != 0;
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
        return carry;
    }
};

// The double nearest to num / den (ties to even), by long division one bit at a time: the
// quotient's first 55 significant bits and whether anything is left decide the rounding.
double nearest_quotient(const Wide& num, const Wide& den) {
    constexpr int k_kept = 55;  // 53 of the double, a rounding bit and one more
    std::uint64_t kept = 0;
    int count = 0;
    int lowest = 0;  // the power of two of the last kept bit
    bool sticky = false;
    Wide rest;
    auto take = [&](bool bit, int power) {
        if (count == 0 && !bit) return;
        if (count < k_kept) {
            kept = (kept << 1) | (bit ? 1u : 0u);
            ++count;
            lowest = power;
        } else {
            sticky = sticky || bit;
        }
    };
    auto step = [&](bool next_bit, int power) {
        const bool carry = rest.double_and_carry();
        if (next_bit) rest.lo |= 1u;
        const bool one = carry || rest >= den;
        if (one) rest = rest - den;
        take(one, power);
    };
    for (int i = 127; i >= 0; --i) step(num.bit(i), i);
    for (int power = -1; count < k_kept && !rest.is_zero(); --power) step(false, power);
    sticky = sticky || !rest.is_zero();
    while (count < k_kept) {  // an exact quotient of fewer bits
        kept <<= 1;
        ++count;
        --lowest;
    }
    std::uint64_t mantissa = kept >> 2;
    const std::uint64_t below = kept & 3u;
    if (below > 2 || (below == 2 && (sticky || (mantissa & 1u) != 0))) ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), lowest + 2);
}

}  // namespace

double scale_ratio(Ratio a, Ratio b) {
    // Each scale is in lowest terms, so crossing out the common factors of the two numerators
    // and of the two denominators leaves the ratio in lowest terms.
    const std::uint64_t g_num = std::gcd(a.num, b.num);
    const std::uint64_t g_den = std::gcd(a.den, b.den);
    const Wide num = Wide::product(a.num / g_num, b.den / g_den);
    const Wide den = Wide::product(a.den / g_den, b.num / g_num);
    // Below 2^53 both parts are exact doubles and one division rounds correctly.
    if (num.below_bit(53) && den.below_bit(53))
        return static_cast<double>(num.lo) / static_cast<double>(den.lo);
    return nearest_quotient(num, den);
}

std::optional<double> convert_quantity(double value, const Unit& from, const Unit& to) {
    if (from.dimension != to.dimension) return std::nullopt;
    const double ratio = scale_ratio(from.scale, to.scale);
    if (from.offset == 0 && to.offset == 0) return value * ratio;
    return (value + from.offset) * ratio - to.offset;
}

}  // namespace mavu::unitconv
