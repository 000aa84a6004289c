// The units library: exact definitions, offset scales, dimension checks.

#include "unitconv/quantity.h"

#include <gtest/gtest.h>

namespace mavu::unitconv {
namespace {

namespace u = units;

// Units are held by address, so each row points at the library's own definitions and not at
// copies.
struct QuantityCase {
    double value;
    const Unit* from;
    const Unit* to;
    double expected;
};

TEST(ConvertQuantity, DefinitionsHoldExactly) {
    // Many of the values follow from one another: a mile is 1760 yards, so a square mile is 1760²
    // = 3097600 square yards and a cubic mile 1760³ = 5451776000 cubic yards. The temperature rows
    // need the offset as well as the scale: -40 × 9/5 + 32 = -40.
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
        // The relative part of the tolerance grows with the expected value but vanishes when that
        // is 0, as for 32 °F in Celsius; the fixed 1e-12 covers that row.
        EXPECT_NEAR(*got, c.expected, std::abs(c.expected) * 1e-15 + 1e-12)
            << c.from->name << " -> " << c.to->name;
    }
}

TEST(ConvertQuantity, ExactRatiosGiveExactResults) {
    // No tolerance here. Multiplying by a rounded factor could miss the last bit; 8 fluid ounces
    // have to be 1 cup exactly.
    EXPECT_EQ(*convert_quantity(5, u::yard, u::foot), 15.0);
    EXPECT_EQ(*convert_quantity(1, u::year, u::month), 12.0);
    EXPECT_EQ(*convert_quantity(8, u::us_fluid_ounce, u::us_cup), 1.0);
    EXPECT_EQ(scale_ratio(u::k_gallon, u::k_litre), 3.785411784);
}

// Ratios whose parts need more than 64 bits: the nearest double to the exact quotient (worked
// out with exact fractions), which dividing in long double and rounding again misses.
TEST(ConvertQuantity, WideRatiosRoundOnceToTheNearestDouble) {
    // The result is a divided by b, that is a.num × b.den over a.den × b.num. Each product of two
    // 64-bit parts can need 128 bits. The expected doubles are in hexadecimal, which names every
    // bit without decimal rounding.
    struct Case {
        Ratio a, b;
        double nearest;
    };
    // The extreme rows can be followed by hand: (2^64 - 1)² is so close to 2^128 that the nearest
    // double is 2^128 itself, and 9 / (2^64 - 59) rounds to 9/8 × 2^-61, written 0x1.2p-61.
    const Case cases[] = {
        {{14436017286985360835u, 6511291055627178653u},
         {7660985007043211947u, 2793485426333314531u},
         0x1.9dea7447650cdp-1},
        {{6094266291200312853u, 5957397958385685113u},
         {467995927471467301u, 11904498911900587701u},
         0x1.a05870b035f7bp+4},
        {{11127090250908272231u, 15656941512046709885u},
         {2950003042060841063u, 125188462152956329u},
         0x1.ee1fe4b4c9499p-6},
        {{139183551182170567u, 407205559228493741u},
         {6890171485939102129u, 668001678365496043u},
         0x1.0f76b1a275badp-5},
        // Exact quotients beyond 2^53 in either part, and the largest parts.
        {{1u << 31, 1}, {1, 1u << 31}, 0x1p62},
        {{18446744073709551615u, 1}, {1, 18446744073709551615u}, 0x1p128},
        {{1, 18446744073709551615u}, {18446744073709551615u, 1}, 0x1p-128},
        {{3, 18446744073709551557u}, {1, 3}, 0x1.2p-61},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scale_ratio(c.a, c.b), c.nearest)
            << c.a.num << "/" << c.a.den << " over " << c.b.num << "/" << c.b.den;
}

TEST(ConvertQuantity, DifferentDimensionsDoNotConvert) {
    // The power of a dimension counts as well as its kind, so a length does not convert to an
    // area, nor a cup to a foot. The answer is then an empty optional and not a number.
    EXPECT_FALSE(convert_quantity(1, u::meter, u::kilogram));
    EXPECT_FALSE(convert_quantity(1, u::meter, u::square_meter));
    EXPECT_FALSE(convert_quantity(1, u::us_cup, u::foot));
    EXPECT_FALSE(convert_quantity(1, u::degree_celsius, u::second));
}

TEST(Ratio, StaysReduced) {
    EXPECT_EQ(Ratio(10, 4), Ratio(5, 2));
    // 24/36 comes down to 2/3.
    EXPECT_EQ(Ratio(3, 4) * Ratio(8, 9), Ratio(2, 3));
    // The mile is 1609.344 m, or 201168/125 in lowest terms, and 125³ gives the denominator
    // 1953125.
    EXPECT_EQ(units::cube(units::k_mile), Ratio(8140980127813632, 1953125));
}

}  // namespace
}  // namespace mavu::unitconv
