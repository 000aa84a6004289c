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

std::int64_t Volume::get_volume(Convert convert) {
    const double db = m_endpoint.level_db();
    return round_half_even(convert == Convert::Yes ? unscale(db, m_warn) : db);
}

}  // namespace mavu::winv
