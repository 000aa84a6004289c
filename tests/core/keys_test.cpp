/*
 * Checks that key names are brought to one lower-case form or refused, and that hotkey and press
 * apply the same rule before a key reaches the trace.
 */
#include "core/keys.h"

#include <gtest/gtest.h>

#include "support/sim_fixture.h"

namespace mavu {
namespace {

TEST(KeysTest, NamesLongerThanOneCharacterIgnoreCase) {
    EXPECT_EQ(key_name("Alt"), "alt");
    EXPECT_EQ(key_name("F4"), "f4");
    EXPECT_EQ(key_name("pg up"), "pg up");
    EXPECT_EQ(key_name("PrintScreen"), "printscreen");
    EXPECT_EQ(key_name("+"), "+");
    EXPECT_EQ(key_name("z"), "z");
}

TEST(KeysTest, UnknownNamesAreRefused) {
    // Single characters are not folded, so "A" fails although "z" passes. "pgup" fails because the
    // accepted name has a space.
    for (const char* bad : {"A", "", "winkey", "f13", "1", "pgup", "ctrl+c"})
        EXPECT_THROW(key_name(bad), UnknownKey) << bad;
}

TEST(KeysTest, ChordsKeepTheirOrderAndOneKeyIsAPress) {
    testing::SimFixture fixture;
    auto& keys = fixture.services().keys;
    keys.hotkey({"win", "Alt", "r"});
    keys.hotkey({"printscreen"});
    keys.press("F4");
    EXPECT_EQ(fixture.trace(),
              "0.000\thotkey\twin\talt\tr\n0.000\tpress\tprintscreen\n0.000\tpress\tf4\n");
    // One unknown name is enough to refuse a chord.
    EXPECT_THROW(keys.hotkey({"ctrl", "nope"}), UnknownKey);
}

}  // namespace
}  // namespace mavu
