#pragma once
// A small units-of-measure library: each unit is a dimension, an exact scale against the SI
// base unit of that dimension, and, for the temperature scales, an offset. Conversions check
// the dimensions first, as a units library would.

#include <compare>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string_view>

namespace mavu::unitconv {

/// Exponents of the base dimensions.
struct Dimension {
    int length = 0;
    int mass = 0;
    int time = 0;
    int temperature = 0;
    bool operator==(const Dimension&) const = default;
};

/// An exact positive fraction, kept reduced.
struct Ratio {
    std::uint64_t num = 1;
    std::uint64_t den = 1;

    constexpr Ratio(std::uint64_t n = 1, std::uint64_t d = 1) : num(n), den(d) {
        const auto g = std::gcd(num, den);
        num /= g;
        den /= g;
    }
    /// Cross-reduces first, so no intermediate product is larger than the result's parts.
    friend constexpr Ratio operator*(Ratio a, Ratio b) {
        const auto g1 = std::gcd(a.num, b.den);
        const auto g2 = std::gcd(b.num, a.den);
        return Ratio((a.num / g1) * (b.num / g2), (a.den / g2) * (b.den / g1));
    }
    friend constexpr Ratio operator/(Ratio a, Ratio b) { return a * Ratio(b.den, b.num); }
    bool operator==(const Ratio&) const = default;
};

/// One unit of the library. A value v in this unit is (v + offset) * scale in the SI base unit.
struct Unit {
    std::string_view name;
    Dimension dimension;
    Ratio scale;
    double offset = 0;
};

/// The nearest double to a / b, computed from the exact fraction (so a yard is exactly three
/// feet, not 2.9999999999999996).
double scale_ratio(Ratio a, Ratio b);

/// The value in `from` expressed in `to`; nothing when the dimensions differ.
std::optional<double> convert_quantity(double value, const Unit& from, const Unit& to);

namespace units {

inline constexpr Dimension k_length{1, 0, 0, 0};
inline constexpr Dimension k_area{2, 0, 0, 0};
inline constexpr Dimension k_volume{3, 0, 0, 0};
inline constexpr Dimension k_mass{0, 1, 0, 0};
inline constexpr Dimension k_time{0, 0, 1, 0};
inline constexpr Dimension k_temperature{0, 0, 0, 1};

inline constexpr Ratio k_meter{1};
inline constexpr Ratio k_centimeter{1, 100};
inline constexpr Ratio k_kilometer{1000};
inline constexpr Ratio k_inch{254, 10000};
inline constexpr Ratio k_foot{3048, 10000};
inline constexpr Ratio k_yard{9144, 10000};
inline constexpr Ratio k_mile{1609344, 1000};
inline constexpr Ratio k_gallon = Ratio(231) * k_inch * k_inch * k_inch;
inline constexpr Ratio k_quart = k_gallon / Ratio(4);
inline constexpr Ratio k_pint = k_quart / Ratio(2);
inline constexpr Ratio k_cup = k_pint / Ratio(2);
inline constexpr Ratio k_fluid_ounce = k_pint / Ratio(16);
inline constexpr Ratio k_tablespoon = k_fluid_ounce / Ratio(2);
inline constexpr Ratio k_teaspoon = k_tablespoon / Ratio(3);
inline constexpr Ratio k_litre{1, 1000};
inline constexpr Ratio k_pound{45359237, 100000000};
inline constexpr Ratio k_ounce = k_pound / Ratio(16);
inline constexpr Ratio k_day{86400};
inline constexpr Ratio k_year = k_day * Ratio(36525, 100);

constexpr Ratio square(Ratio r) {
    return r * r;
}
constexpr Ratio cube(Ratio r) {
    return r * r * r;
}

inline constexpr Unit are{"are", k_area, Ratio(100)};
inline constexpr Unit degree_celsius{"degree_Celsius", k_temperature, Ratio(1), 273.15};
inline constexpr Unit degree_fahrenheit{"degree_Fahrenheit", k_temperature, Ratio(5, 9), 459.67};
inline constexpr Unit kelvin{"kelvin", k_temperature, Ratio(1)};
inline constexpr Unit centimeter{"centimeter", k_length, k_centimeter};
inline constexpr Unit meter{"meter", k_length, k_meter};
inline constexpr Unit kilometer{"kilometer", k_length, k_kilometer};
inline constexpr Unit inch{"inch", k_length, k_inch};
inline constexpr Unit foot{"foot", k_length, k_foot};
inline constexpr Unit yard{"yard", k_length, k_yard};
inline constexpr Unit mile{"mile", k_length, k_mile};
inline constexpr Unit square_centimeter{"centimeter ** 2", k_area, square(k_centimeter)};
inline constexpr Unit square_meter{"meter ** 2", k_area, square(k_meter)};
inline constexpr Unit square_kilometer{"kilometer ** 2", k_area, square(k_kilometer)};
inline constexpr Unit square_inch{"inch ** 2", k_area, square(k_inch)};
inline constexpr Unit square_foot{"foot ** 2", k_area, square(k_foot)};
inline constexpr Unit square_yard{"yard ** 2", k_area, square(k_yard)};
inline constexpr Unit square_mile{"mile ** 2", k_area, square(k_mile)};
inline constexpr Unit cubic_centimeter{"centimeter ** 3", k_volume, cube(k_centimeter)};
inline constexpr Unit cubic_meter{"meter ** 3", k_volume, cube(k_meter)};
inline constexpr Unit cubic_kilometer{"kilometer ** 3", k_volume, cube(k_kilometer)};
inline constexpr Unit cubic_inch{"inch ** 3", k_volume, cube(k_inch)};
inline constexpr Unit cubic_foot{"foot ** 3", k_volume, cube(k_foot)};
inline constexpr Unit cubic_yard{"yard ** 3", k_volume, cube(k_yard)};
inline constexpr Unit cubic_mile{"mile ** 3", k_volume, cube(k_mile)};
inline constexpr Unit litre{"liter", k_volume, k_litre};
inline constexpr Unit us_gallon{"gallon", k_volume, k_gallon};
inline constexpr Unit us_quart{"quart", k_volume, k_quart};
inline constexpr Unit us_pint{"pint", k_volume, k_pint};
inline constexpr Unit us_cup{"cup", k_volume, k_cup};
inline constexpr Unit us_fluid_ounce{"fluid_ounce", k_volume, k_fluid_ounce};
inline constexpr Unit us_tablespoon{"tablespoon", k_volume, k_tablespoon};
inline constexpr Unit us_teaspoon{"teaspoon", k_volume, k_teaspoon};
inline constexpr Unit gram{"gram", k_mass, Ratio(1, 1000)};
inline constexpr Unit kilogram{"kilogram", k_mass, Ratio(1)};
inline constexpr Unit metric_ton{"metric_ton", k_mass, Ratio(1000)};
inline constexpr Unit pound{"pound", k_mass, k_pound};
inline constexpr Unit ounce{"ounce", k_mass, k_ounce};
inline constexpr Unit short_ton{"short_ton", k_mass, k_pound* Ratio(2000)};
inline constexpr Unit second{"second", k_time, Ratio(1)};
inline constexpr Unit minute{"minute", k_time, Ratio(60)};
inline constexpr Unit hour{"hour", k_time, Ratio(3600)};
inline constexpr Unit day{"day", k_time, k_day};
inline constexpr Unit week{"week", k_time, k_day* Ratio(7)};
inline constexpr Unit year{"year", k_time, k_year};
inline constexpr Unit month{"month", k_time, k_year / Ratio(12)};

}  // namespace units
}  // namespace mavu::unitconv
