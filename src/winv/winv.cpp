#include "winv/winv.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "core/number_text.h"

namespace mavu::winv {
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

std::string fill(std::string_view pattern, const std::string& value) {
    const auto at = pattern.find("{}");
    return std::string(pattern.substr(0, at)) + value + std::string(pattern.substr(at + 2));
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
    // nearbyint rounds in the current mode; make sure it is to-nearest-even.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<long>(r);
}

void Volume::set_volume(double level) {
    if (!(level >= 0 && level <= 100)) throw VolumeError(fill(ERROR_MESSAGE, shortest_text(level)));
    m_endpoint.set_level_db(scale(level, m_warn));
}

void Volume::set_clamped(double level) {
    m_endpoint.set_level_db(scale(std::clamp(level, 0.0, 100.0), m_warn));
}

void Volume::raise_volume(double step) {
    set_clamped(static_cast<double>(get_volume()) + step);
}

void Volume::lower_volume(double step) {
    set_clamped(static_cast<double>(get_volume()) - step);
}

long Volume::get_volume(Convert convert) {
    const double db = m_endpoint.level_db();
    return round_half_even(convert == Convert::Yes ? unscale(db, m_warn) : db);
}

}  // namespace mavu::winv
