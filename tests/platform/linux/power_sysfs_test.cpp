// Battery and backlight over sysfs trees of our own.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/linux/power_sysfs.h"
#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

using testing::read_file;
using testing::write_file;

// A supply folder: attribute name -> content.
using Supply = std::vector<std::pair<std::string, std::string>>;

// Builds small sysfs look-alikes in temporary folders, one file per attribute with a trailing
// newline, and points the battery and backlight classes at them instead of the real tree. The
// battery tests write a set of supplies and compare the charge and plugged state read back. The
// backlight tests write raw values, fade to a percentage and then check the raw file, using a
// clock that adds up pauses instead of waiting. One test fades in a child process without write
// access, to see that the value goes to the setter callback.
void add_supply(const std::filesystem::path& root, const std::string& name, const Supply& attrs) {
    for (const auto& [attr, value] : attrs)
        write_file(root / "class" / "power_supply" / name / attr, value + "\n");
}

const Supply k_mains_off = {{"type", "Mains"}, {"online", "0"}};
const Supply k_mains_on = {{"type", "Mains"}, {"online", "1"}};

TEST(SysfsBattery, ReadsChargeAndMains) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Supply>> supplies;
        // Empty means the computer has no battery of its own, which is a normal answer and not an
        // error.
        std::optional<platform::BatteryState> expected;
    };
    // Two batteries are added up before dividing: 1000 + 3000 out of 4000 + 4000 gives 50 percent.
    // Any online source counts as plugged in, so a USB supply is enough while the mains reads 0.
    // The battery's status decides in the row that lists no other supply.
    const Case cases[] = {
        {"a desktop: no supplies at all", {}, std::nullopt},
        {"a desktop with mains only", {{"AC", k_mains_on}}, std::nullopt},
        {"on battery",
         {{"AC", k_mains_off},
          {"BAT0", {{"type", "Battery"}, {"capacity", "57"}, {"status", "Discharging"}}}},
         platform::BatteryState{57, false}},
        {"plugged in and full",
         {{"AC", k_mains_on},
          {"BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Full"}}}},
         platform::BatteryState{100, true}},
        {"energy counters win over the rounded capacity",
         {{"AC", k_mains_off},
          {"BAT0",
           {{"type", "Battery"},
            {"capacity", "25"},
            {"energy_now", "12345"},
            {"energy_full", "50000"}}}},
         platform::BatteryState{25, false}},
        {"two batteries count together",
         {{"AC", k_mains_off},
          {"BAT0", {{"type", "Battery"}, {"charge_now", "1000"}, {"charge_full", "4000"}}},
          {"BAT1", {{"type", "Battery"}, {"charge_now", "3000"}, {"charge_full", "4000"}}}},
         platform::BatteryState{50, false}},
        {"a mouse's battery is not the computer's",
         {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}}}},
         std::nullopt},
        {"no mains supply listed: the battery's own status tells",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "80"}, {"status", "Charging"}}}},
         platform::BatteryState{80, true}},
        {"a USB-C charger online",
         {{"AC", k_mains_off},
          {"ucsi-source-psy-1", {{"type", "USB"}, {"online", "1"}}},
          {"BAT0", {{"type", "Battery"}, {"capacity", "11"}, {"status", "Charging"}}}},
         platform::BatteryState{11, true}},
    };
    for (const auto& c : cases) {
        // A new tree for each case, so that supplies from one row cannot show up in the next.
        testing::TempDir root;
        for (const auto& [name, attrs] : c.supplies) add_supply(root.path(), name, attrs);
        SysfsBattery battery(root.path().string());
        const auto got = battery.read();
        // Stops the test on a mismatch, because the lines below dereference both values; when both
        // are empty there is nothing more to compare.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (!got) continue;
        EXPECT_EQ(got->percent, c.expected->percent) << c.what;
        EXPECT_EQ(got->plugged, c.expected->plugged) << c.what;
    }
}

TEST(SysfsBattery, ABatteryWithoutAReadableChargeFails) {
    testing::TempDir root;
    add_supply(root.path(), "BAT0", {{"type", "Battery"}, {"status", "Unknown"}});
    SysfsBattery battery(root.path().string());
    // A battery that is present but gives neither a capacity nor counters throws, which keeps the
    // empty result for "no battery".
    EXPECT_THROW(battery.read(), std::runtime_error);
}

// A clock that only counts the pauses of a fade.
class CountingClock final : public platform::Clock {
  public:
    platform::LocalTime now() override { return {}; }
    // Returns at once and adds up the time asked for, so a test can check a fade's length without
    // waiting for it.
    void sleep(double seconds) override { slept += seconds; }
    // Runs the task to its end on the calling thread before returning.
    void start_task(std::string, std::function<void()> body) override { body(); }
    std::unique_ptr<platform::Mutex> make_mutex() override { return nullptr; }
    double slept = 0;
};

class SysfsBrightnessTest : public ::testing::Test {
  protected:
    void backlight(const std::string& name, const std::string& type, long value, long max) {
        const auto dir = m_root.path() / "class" / "backlight" / name;
        write_file(dir / "type", type + "\n");
        write_file(dir / "brightness", std::to_string(value) + "\n");
        write_file(dir / "max_brightness", std::to_string(max) + "\n");
    }
    // Reads the device's own units from the file, past the class under test, so that a wrong
    // conversion cannot hide behind a matching one in current().
    long raw(const std::string& name) {
        return std::stol(read_file(m_root.path() / "class" / "backlight" / name / "brightness"));
    }
    testing::TempDir m_root;
    CountingClock m_clock;
};

TEST_F(SysfsBrightnessTest, ReadsAndFadesToThePercentage) {
    backlight("intel_backlight", "raw", 600, 1200);
    SysfsBrightness brightness(m_clock, m_root.path().string());
    // 600 of 1200 is 50 percent.
    EXPECT_EQ(brightness.current(), 50);

    struct Case {
        int target;
        long raw;
        int reads_back;
    };
    // Targets outside 0..100 are held to the range.
    const Case cases[] = {{75, 900, 75}, {105, 1200, 100}, {0, 0, 0}, {-10, 0, 0}, {33, 396, 33}};
    for (const auto& c : cases) {
        m_clock.slept = 0;
        brightness.fade_to(c.target);
        EXPECT_EQ(raw("intel_backlight"), c.raw) << c.target;
        EXPECT_EQ(brightness.current(), c.reads_back) << c.target;
    }
    // Cleared so that only the coming fade is measured, which goes from the last row's 33 percent
    // up to 100.
    m_clock.slept = 0;
    brightness.fade_to(100);
    EXPECT_GT(m_clock.slept, 0.1);  // a fade, not a jump
    EXPECT_LT(m_clock.slept, 0.5);
}

TEST_F(SysfsBrightnessTest, FirmwareDevicesComeFirst) {
    backlight("acpi_video0", "firmware", 8, 10);
    backlight("intel_backlight", "raw", 100, 1000);
    SysfsBrightness brightness(m_clock, m_root.path().string());
    // 8 of 10 is 80 percent, so the firmware device was read; the raw one would give 10. The fade
    // to 30 then writes 3 there and leaves the other at 100.
    EXPECT_EQ(brightness.current(), 80);
    brightness.fade_to(30);
    EXPECT_EQ(raw("acpi_video0"), 3);
    EXPECT_EQ(raw("intel_backlight"), 100);
}

TEST_F(SysfsBrightnessTest, AFileThisProcessMayNotWriteGoesThroughTheSetter) {
    backlight("intel_backlight", "raw", 500, 1000);
    // The file becomes read-only for everyone, while the root folder is opened to other users so
    // that the child can still reach it after changing its user.
    const auto file = m_root.path() / "class" / "backlight" / "intel_backlight" / "brightness";
    ::chmod(file.c_str(), 0444);
    ::chmod(m_root.path().c_str(), 0755);
    const std::string root = m_root.path().string();
    // Root may write any file, so the fade runs in a child process as an ordinary user.
    const auto fade_as_user = [&] {
        // The group is changed first, because after giving up root the process could no longer
        // change it. Status 2 tells a failed switch apart from a wrong result, which ends with 1.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        std::string device;
        long value = -1;
        // The setter receives the device's name and a raw value, not a percentage: 60 percent of
        // 1000 is 600. A later call overwrites an earlier one, so the last value is what gets
        // checked.
        SysfsBrightness brightness(m_clock, root, [&](const std::string& d, long v) {
            device = d;
            value = v;
        });
        brightness.fade_to(60);
        // The exit status is the only result that reaches the parent, since variables set in the
        // child stay there. _Exit also skips destructors, so the child does not clean up objects
        // the parent still uses.
        std::_Exit(device == "intel_backlight" && value == 600 ? 0 : 1);
    };
    EXPECT_EXIT(fade_as_user(), ::testing::ExitedWithCode(0), "");
    // Seen from the parent, the file still holds its old value: the new one went to the setter
    // alone.
    EXPECT_EQ(raw("intel_backlight"), 500);
}

TEST_F(SysfsBrightnessTest, NoBacklightSaysSo) {
    // Construction succeeds without any device; the error comes only when the brightness is read
    // or changed.
    SysfsBrightness brightness(m_clock, m_root.path().string());
    try {
        brightness.current();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "no screen backlight found under " +
                                             (m_root.path() / "class" / "backlight").string());
    }
    EXPECT_THROW(brightness.fade_to(50), std::runtime_error);
}

}  // namespace
}  // namespace mavu::linux_backend
