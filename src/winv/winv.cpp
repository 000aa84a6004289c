/*
 * Changes the volume in steps by reading decibels, rounding them to a whole level, applying the
 * step and writing decibels back. set_volume refuses a level outside the scale, while the step
 * methods meet in set_clamped, which limits it.
 */
#include "winv/winv.h"

#include <algorithm>

#include "base/number_text.h"

namespace mavu::winv {
namespace {

std::string fill(std::string_view pattern, const std::string& value) {
    const auto at = pattern.find("{}");
    return std::string(pattern.substr(0, at)) + value + std::string(pattern.substr(at + 2));
}

}  // namespace

void Volume::set_volume(double level) {
    // The negated range test also catches NaN, which fails both comparisons.
    if (!(level >= 0 && level <= 100)) throw VolumeError(fill(ERROR_MESSAGE, shortest_text(level)));
    m_endpoint.set_level_db(scale(level, m_warn));
}

double Volume::set_clamped(double level) {
    const double db = scale(std::clamp(level, 0.0, 100.0), m_warn);
    m_endpoint.set_level_db(db);
    return db;
}

std::int64_t Volume::level_of(double db) {
    return round_half_even(unscale(db, m_warn));
}

void Volume::raise_volume(double step) {
    raise_volume_from(m_endpoint.level_db(), step);
}

void Volume::lower_volume(double step) {
    lower_volume_from(m_endpoint.level_db(), step);
}

// Rounding comes before the step: a reading worth level 41.6 counts as 42, so a step of 5 sets 47.
double Volume::raise_volume_from(double db, double step) {
    return set_clamped(static_cast<double>(level_of(db)) + step);
}

double Volume::lower_volume_from(double db, double step) {
    return set_clamped(static_cast<double>(level_of(db)) - step);
}

std::int64_t Volume::get_volume(Convert convert) {
    const double db = m_endpoint.level_db();
    return convert == Convert::Yes ? level_of(db) : round_half_even(db);
}

}  // namespace mavu::winv
