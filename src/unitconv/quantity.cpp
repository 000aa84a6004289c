#include "unitconv/quantity.h"

namespace mavu::unitconv {
namespace {

using Wide = unsigned __int128;

Wide gcd_wide(Wide a, Wide b) {
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

}  // namespace

double scale_ratio(Ratio a, Ratio b) {
    // Both parts stay below 2^128: every scale's parts are below 2^64.
    Wide num = static_cast<Wide>(a.num) * b.den;
    Wide den = static_cast<Wide>(a.den) * b.num;
    const Wide g = gcd_wide(num, den);
    num /= g;
    den /= g;
    constexpr Wide exact_limit = Wide(1) << 53;
    // Below 2^53 both parts are exact doubles and one division rounds correctly.
    if (num < exact_limit && den < exact_limit)
        return static_cast<double>(num) / static_cast<double>(den);
    return static_cast<double>(static_cast<long double>(num) / static_cast<long double>(den));
}

std::optional<double> convert_quantity(double value, const Unit& from, const Unit& to) {
    if (from.dimension != to.dimension) return std::nullopt;
    const double ratio = scale_ratio(from.scale, to.scale);
    if (from.offset == 0 && to.offset == 0) return value * ratio;
    return (value + from.offset) * ratio - to.offset;
}

}  // namespace mavu::unitconv
