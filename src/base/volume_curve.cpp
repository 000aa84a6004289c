#include "base/volume_curve.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "base/number_text.h"

namespace mavu::volume_curve {
namespace {

// The fitted coefficients, exactly as the doubles they were fitted to (three of them lie one
// unit in the last place above the double of the shorter decimal; keep every digit).
constexpr double k_scale[5] = {-3.20113e-07, 8.94101e-05, -0.0100955, 0.7152700000000001, -28.1261};
constexpr double k_unscale[5] = {2.1281500000000003e-05, 0.0037105600000000003, 0.236278, 7.76061,
                                 100.582};

// A double-double: hi + lo with |lo| at most half a unit in the last place of hi.
struct Wide {
    double hi;
    double lo;
};

// a * b exactly, by Dekker's splitting: plain IEEE arithmetic, so the same on every system
// (no fused multiply-add needed).
Wide exact_product(double a, double b) {
    constexpr double k_split = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ca = k_split * a, cb = k_split * b;
    // Past the range (an infinite reading, or a product that overflows) there is no error term.
    if (!std::isfinite(p) || !std::isfinite(ca) || !std::isfinite(cb)) return {p, 0.0};
    const double a_hi = ca - (ca - a), a_lo = a - a_hi;
    const double b_hi = cb - (cb - b), b_lo = b - b_hi;
    const double error = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
    return {p, error};
}

// x^n (n = 2, 3, 4) rounded once to the nearest double, as a correctly rounded pow gives it.
// Worked out in double-double (about 106 bits), so the one rounding at the end decides; the C
// library's pow need not round correctly (mingw's does not), and the last bit shows in a level.
double power(double x, int n) {
    Wide p = exact_product(x, x);
    for (int i = 2; i < n; ++i) {
        const Wide high = exact_product(p.hi, x);
        p = {high.hi, high.lo + p.lo * x};
    }
    return std::isfinite(p.hi) ? p.hi + p.lo : p.hi;
}

// Term by term, summed from the fourth power down: the order decides the last bit.
double polynomial(const double (&k)[5], double x) {
    return k[0] * power(x, 4) + k[1] * power(x, 3) + k[2] * power(x, 2) + k[3] * x + k[4];
}

}  // namespace

double scale(double level, const WarningSink& warn) {
    if ((level < 0 || level > 100) && warn)
        warn(shortest_text(level) +
             " is not between 0 and 100, and therefore is it possible for the output to be "
             "outside of the systems volume scale 0-(-28)");
    return polynomial(k_scale, level);
}

double unscale(double db, const WarningSink& warn) {
    if ((db < -28 || db > 0) && warn)
        warn(shortest_text(db) +
             " is not between -28 and 0 (the system volume scale) and therefore it is possible "
             "for the output to be outsideof the 0-100 range");
    return polynomial(k_unscale, db);
}

std::int64_t round_half_even(double value) {
    // Converting a NaN or a number past the integer's range is undefined: a muted endpoint reads
    // -inf dB, and the curve turns -inf (and huge levels) into NaN or infinity.
    if (std::isnan(value)) return 0;
    // 2^63 exactly: every double below it (and at or above -2^63) fits in 64 bits.
    using Limits = std::numeric_limits<std::int64_t>;
    constexpr double k_end = -static_cast<double>(Limits::min());
    if (value >= k_end) return Limits::max();
    if (value < -k_end) return Limits::min();
    // nearbyint rounds in the current mode; make sure it is to-nearest-even.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<std::int64_t>(r);
}

}  // namespace mavu::volume_curve
