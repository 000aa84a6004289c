// The units library: exact definitions, offset scales, dimension checks.

#include "unitconv/quantity.h"

#include <gtest/gtest.h>

namespace mavu::unitconv {
namespace {

namespace u = units;

struct QuantityCase {
    double value;
    const Unit* from;
    const Unit* to;
    double expected;
};

TEST(ConvertQuantity, DefinitionsHoldExactly) {
    const QuantityCase cases[] = {
        {1, &u::yard, &u::foot, 3},
        {1, &u::foot, &u::inch, 12},
        {1, &u::inch, &u::centimeter, 2.54},
        {1, &u::mile, &u::meter, 1609.344},
        {1, &u::us_gallon, &u::cubic_inch, 231},
        {1, &u::us_gallon, &u::litre, 3.785411784},
        {1, &u::us_gallon, &u::us_quart, 4},
        {1, &u::us_quart, &u::us_pint, 2},
        {1, &u::us_pint, &u::us_cup, 2},
        {1, &u::us_pint, &u::us_fluid_ounce, 16},
        {1, &u::us_fluid_ounce, &u::us_tablespoon, 2},
        {1, &u::us_tablespoon, &u::us_teaspoon, 3},
        {1, &u::litre, &u::cubic_centimeter, 1000},
        {1, &u::pound, &u::kilogram, 0.45359237},
        {1, &u::pound, &u::ounce, 16},
        {1, &u::short_ton, &u::pound, 2000},
        {1, &u::metric_ton, &u::kilogram, 1000},
        {1, &u::hour, &u::minute, 60},
        {1, &u::week, &u::day, 7},
        {1, &u::year, &u::day, 365.25},
        {1, &u::year, &u::month, 12},
        {1, &u::are, &u::square_meter, 100},
        {1, &u::square_mile, &u::square_yard, 3097600},
        {1, &u::cubic_mile, &u::cubic_yard, 5451776000},
        {1, &u::cubic_kilometer, &u::cubic_meter, 1e9},
        {0, &u::degree_celsius, &u::kelvin, 273.15},
        {32, &u::degree_fahrenheit, &u::degree_celsius, 0},
        {0, &u::kelvin, &u::degree_celsius, -273.15},
        {-40, &u::degree_celsius, &u::degree_fahrenheit, -40},
    };
    for (const auto& c : cases) {
        const auto got = convert_quantity(c.value, *c.from, *c.to);
        ASSERT_TRUE(got) << c.from->name;
        EXPECT_NEAR(*got, c.expected, std::abs(c.expected) * 1e-15 + 1e-12)
            << c.from->name << " -> " << c.to->name;
    }
}

TEST(ConvertQuantity, ExactRatiosGiveExactResults) {
    EXPECT_EQ(*convert_quantity(5, u::yard, u::foot), 15.0);
    EXPECT_EQ(*convert_quantity(1, u::year, u::month), 12.0);
    EXPECT_EQ(*convert_quantity(8, u::us_fluid_ounce, u::us_cup), 1.0);
    EXPECT_EQ(scale_ratio(u::k_gallon, u::k_litre), 3.785411784);
}

TEST(ConvertQuantity, DifferentDimensionsDoNotConvert) {
    EXPECT_FALSE(convert_quantity(1, u::meter, u::kilogram));
    EXPECT_FALSE(convert_quantity(1, u::meter, u::square_meter));
    EXPECT_FALSE(convert_quantity(1, u::us_cup, u::foot));
    EXPECT_FALSE(convert_quantity(1, u::degree_celsius, u::second));
}

TEST(Ratio, StaysReduced) {
    EXPECT_EQ(Ratio(10, 4), Ratio(5, 2));
    EXPECT_EQ(Ratio(3, 4) * Ratio(8, 9), Ratio(2, 3));
    EXPECT_EQ(units::cube(units::k_mile), Ratio(8140980127813632, 1953125));
}

}  // namespace
}  // namespace mavu::unitconv
