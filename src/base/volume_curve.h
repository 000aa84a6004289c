#pragma once
// The master volume's two scales: the user's 0..100 levels and the endpoint's decibels. The
// two are converted by a pair of fitted polynomials that are not exact inverses of each other.
// Pure arithmetic, so the volume module and the simulated endpoint's trace share one curve.

#include <cstdint>
#include <functional>
#include <string>

namespace mavu::volume_curve {

using WarningSink = std::function<void(const std::string&)>;

/// Level (0..100) to decibels. Warns, then computes anyway, outside 0..100.
double scale(double level, const WarningSink& warn = {});
/// Decibels to level, not rounded. Warns, then computes anyway, outside -28..0.
double unscale(double db, const WarningSink& warn = {});
/// Rounds to the nearest whole number, halves to the even neighbour. A value past the range of
/// 64 bits gives its nearest end (infinities too); NaN gives 0, so a level that is not a number
/// reads as the silent end of the scale.
std::int64_t round_half_even(double value);

}  // namespace mavu::volume_curve
