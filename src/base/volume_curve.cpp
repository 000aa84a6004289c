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

// Term by term, summed from the fourth power down: the order decides the last bit.
double polynomial(const double (&k)[5], double x) {
    return k[0] * std::pow(x, 4.0) + k[1] * std::pow(x, 3.0) + k[2] * std::pow(x, 2.0) + k[3] * x +
           k[4];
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

long round_half_even(double value) {
    // Converting a NaN or a number past long's range is undefined: a muted endpoint reads -inf
    // dB, and the curve turns -inf (and huge levels) into NaN or infinity.
    if (std::isnan(value)) return 0;
    // 2^63 exactly: every double below it (and at or above -2^63) fits in a long.
    constexpr double k_long_end = -static_cast<double>(std::numeric_limits<long>::min());
    if (value >= k_long_end) return std::numeric_limits<long>::max();
    if (value < -k_long_end) return std::numeric_limits<long>::min();
    // nearbyint rounds in the current mode; make sure it is to-nearest-even.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<long>(r);
}

}  // namespace mavu::volume_curve
