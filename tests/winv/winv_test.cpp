/*
 * Checks a volume control that maps levels from 0 to 100 to decibels and back through two
 * polynomials, using an in-memory endpoint in place of an audio device. Setting a level runs it
 * through scale and writes the decibels to the endpoint; reading takes the decibels through
 * unscale and rounds the result. The two curves are not exact inverses, so several expected values
 * differ by one from the level that was set. Raising and lowering start from such a reading and
 * limit the new level to the scale, whereas a direct set outside it throws and writes nothing.
 */
#include "winv/winv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace mavu::winv {
namespace {

// Keeps the level in a plain member that tests can read or overwrite directly, for instance to
// simulate a device outside the scale. It has to outlive the Volume built on it, so tests declare
// it first.
struct FakeEndpoint : platform::MasterEndpoint {
    // Starts at about level 50, since scale(50) is -8.42579375.
    double db = -8.4258;
    // Records the writes, so a test can tell "nothing was written" from "the same value was
    // written again".
    std::vector<double> sets;
    double level_db() override { return db; }
    void set_level_db(double d) override {
        db = d;
        sets.push_back(d);
    }
};

TEST(WinvTest, LevelsConvertAsTabled) {
    struct Case {
        double level;
        double db;
        std::int64_t read_back;
    };
    // The last column is what a read returns after the set. Level 100 is written as -0.1553 dB,
    // for which unscale gives 99.38, so it reads as 99.
    const Case cases[] = {{0, -28.1261, 0},  {10, -21.8967, 10}, {50, -8.4258, 50},
                          {80, -2.8496, 80}, {90, -1.3480, 91},  {100, -0.1553, 99}};
    for (const auto& c : cases) {
        FakeEndpoint ep;
        Volume v(ep);
        v.set_volume(c.level);
        // The table has four decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR(ep.db, c.db, 5e-5) << c.level;
        EXPECT_EQ(v.get_volume(), c.read_back) << c.level;
    }
}

TEST(WinvTest, EveryWholeLevelReadsBackItselfExceptEightyFiveToNinetyOneAndTheTop) {
    for (int level = 0; level <= 100; ++level) {
        FakeEndpoint ep;
        Volume v(ep);
        v.set_volume(level);
        // The gap between the two curves is large enough to change the rounded level only here: 85
        // to 91 read one higher, and 100 reads one lower.
        const std::int64_t expected =
            level == 100 ? 99 : (level >= 85 && level <= 91 ? level + 1 : level);
        EXPECT_EQ(v.get_volume(), expected) << level;
    }
}

// Compares for exact equality, so reordering the terms or changing how they are rounded can break
// it even if the formula stays the same mathematically. At 0 just the constant term is left:
// -28.1261 and 100.582.
TEST(WinvTest, PolynomialsGiveTheExactDoubles) {
    // Term by term from the fourth power down, with the exact coefficients.
    const std::pair<double, double> scaled[] = {{0, -28.1261},
                                                {1, -27.420836410013003},
                                                {10, -21.89674103},
                                                {50, -8.42579375},
                                                {79, -3.0115464852529925},
                                                {90, -1.3480010299999847},
                                                {100, -0.15529999999999688}};
    for (auto [level, db] : scaled) EXPECT_EQ(scale(level), db) << level;
    const std::pair<double, double> unscaled[] = {{0, 100.582},
                                                  {-28, 0.15346054399999787},
                                                  {-10, 43.105954999999994},
                                                  {-3.5, 76.15837379509375},
                                                  {-0.1553, 99.38246195539949}};
    for (auto [db, level] : unscaled) EXPECT_EQ(unscale(db), level) << db;
}

TEST(WinvTest, ReadingOutsideTheScale) {
    FakeEndpoint ep;
    Volume v(ep);
    ep.db = 0;
    // unscale(0) is 100.582, which rounds to 101. Readings are not limited to the scale.
    EXPECT_EQ(v.get_volume(), 101);
    ep.db = -40;
    EXPECT_EQ(v.get_volume(), -15);
    // Skips the curve and returns the decibels themselves, rounded.
    EXPECT_EQ(v.get_volume(Convert::No), -40);
}

TEST(WinvTest, RaiseAndLowerFromTheTopEndNearMinusThreeDecibels) {
    FakeEndpoint ep;
    Volume v(ep);
    ep.db = 0;
    // The reading is 101, and 101 + 20 is limited to 100.
    v.raise_volume(20);
    EXPECT_NEAR(ep.db, -0.1553, 5e-5);  // level 100
    v.lower_volume(20);                 // reads 99, sets 79
    EXPECT_EQ(ep.db, scale(79));
    EXPECT_NEAR(ep.db, -3.01, 5e-3);
}

TEST(WinvTest, RaiseAndLowerFromBelowTheScaleEndLouder) {
    FakeEndpoint ep;
    Volume v(ep);
    ep.db = -40;
    // -40 dB reads as -15, so raising by 20 sets level 5. Lowering by 20 then gives -15 again,
    // which is limited to 0, and level 0 is -28.1261 dB, louder than where the test started.
    v.raise_volume(20);
    EXPECT_EQ(ep.db, scale(5));
    v.lower_volume(20);
    EXPECT_EQ(ep.db, scale(0));
    EXPECT_EQ(ep.db, -28.1261);
}

TEST(WinvTest, StepsAreLimitedToTheScale) {
    FakeEndpoint ep;
    Volume v(ep);
    // From a reading of 50 this would be 550, limited to 100. Lowering then starts at the 99 read
    // back and stops at 0.
    v.raise_volume(500);
    EXPECT_EQ(ep.db, scale(100));
    v.lower_volume(500);
    EXPECT_EQ(ep.db, scale(0));
}

TEST(WinvTest, OutOfRangeSetFailsAndChangesNothing) {
    struct Case {
        double level;
        const char* message;
    };
    const Case cases[] = {
        {-1, "System volume can only be set between 0 to 100, but -1 was entered"},
        {101, "System volume can only be set between 0 to 100, but 101 was entered"},
        {100.5, "System volume can only be set between 0 to 100, but 100.5 was entered"},
        {NAN, "System volume can only be set between 0 to 100, but nan was entered"},
    };
    for (const auto& c : cases) {
        FakeEndpoint ep;
        Volume v(ep);
        // Catches by hand because the message is checked as well as the type of the error.
        try {
            v.set_volume(c.level);
            ADD_FAILURE() << "no error for " << c.level;
        } catch (const VolumeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The range check has to come before any write to the endpoint.
        EXPECT_TRUE(ep.sets.empty());
    }
}

TEST(WinvTest, HalvesRoundToEven) {
    // Exact halves go to the even neighbour, so 42.5 goes down and 43.5 goes up, while anything
    // above the half, like 42.500001, goes up as usual.
    EXPECT_EQ(round_half_even(42.5), 42);
    EXPECT_EQ(round_half_even(43.5), 44);
    EXPECT_EQ(round_half_even(-0.5), 0);
    EXPECT_EQ(round_half_even(42.500001), 43);
}

// Past the range of 64 bits there is no whole number to round to: the nearest end of the range
// comes back, and for NaN the silent end of the scale, 0 (converting them would be undefined).
TEST(WinvTest, RoundingValuesWithNoWholeNumberInRange) {
    constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t k_min = std::numeric_limits<std::int64_t>::min();
    const std::pair<double, std::int64_t> cases[] = {
        {NAN, 0},
        {-NAN, 0},
        {INFINITY, k_max},
        {-INFINITY, k_min},
        {1e300, k_max},
        {-1e300, k_min},
        {9223372036854775808.0, k_max},                 // 2^63, one past the top
        {-9223372036854775808.0, k_min},                // -2^63 is a 64-bit integer itself
        {9223372036854774784.0, 9223372036854774784L},  // the last double below 2^63
        {-2.5, -2},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(round_half_even(value), expected) << value;
}

// A muted endpoint reads -inf dB (the curve turns it into NaN), a broken one may read NaN, and a
// level far past the scale turns the curve to infinity: what they read as, and where a reply's
// raise and lower then take the volume.
TEST(WinvTest, ReadingsThatAreNotNumbersOrPastTheCurve) {
    constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        double db;
        std::int64_t level;
        std::int64_t db_rounded;
        double after_raise;  // the dB level set by raise_volume(20)
        double after_lower;  // the dB level set by lower_volume(20) after it
    };
    // For -INFINITY the terms of the curve cancel to NaN, read as 0, so raising gives 20 and
    // lowering gives 0. Where the reading is k_max, adding 20 must not overflow; the result is
    // limited to 100, which reads back as 99 and is lowered to 79. 1e6 shows a finite level whose
    // curve value is beyond 64 bits while its own rounded value fits.
    const Case cases[] = {
        {NAN, 0, 0, scale(20), scale(0)},
        {-INFINITY, 0, std::numeric_limits<std::int64_t>::min(), scale(20), scale(0)},
        {INFINITY, k_max, k_max, scale(100), scale(79)},
        {1e300, k_max, k_max, scale(100), scale(79)},
        {-1e200, 0, -k_max - 1, scale(20), scale(0)},  // x^4 and x^3 are both infinite
        {1e6, k_max, 1000000, scale(100), scale(79)},
    };
    for (const auto& c : cases) {
        FakeEndpoint ep;
        Volume v(ep);
        ep.db = c.db;
        EXPECT_EQ(v.get_volume(), c.level) << c.db;
        EXPECT_EQ(v.get_volume(Convert::No), c.db_rounded) << c.db;
        v.raise_volume(20);
        EXPECT_EQ(ep.db, c.after_raise) << c.db;
        // Depends on the raise before it: it starts from the level just written, not from c.db.
        v.lower_volume(20);
        EXPECT_EQ(ep.db, c.after_lower) << c.db;
    }
}

TEST(WinvTest, WarningsGoToTheSinkWithTheValueFirst) {
    std::vector<std::string> warnings;
    const WarningSink sink = [&](const std::string& w) { warnings.push_back(w); };
    // Values inside the range must not reach the sink. The results are ignored here, as only the
    // warnings matter.
    scale(50, sink);
    unscale(-10, sink);
    EXPECT_TRUE(warnings.empty());
    scale(101, sink);
    unscale(-40, sink);
    unscale(0.5, sink);
    // Each of the three calls outside its range warns exactly once, and the indexing below relies
    // on that count.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0],
              "101 is not between 0 and 100, and therefore is it possible for the output to be "
              "outside of the systems volume scale 0-(-28)");
    EXPECT_EQ(warnings[1],
              "-40 is not between -28 and 0 (the system volume scale) and therefore it is "
              "possible for the output to be outsideof the 0-100 range");
    EXPECT_EQ(warnings[2].substr(0, 4), "0.5 ");
}

}  // namespace
}  // namespace mavu::winv
