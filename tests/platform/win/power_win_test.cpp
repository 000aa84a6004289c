// The battery from the system's power status, and the brightness fade over its two ways to the
// screen (WMI, the monitor configuration API), here fakes that record their calls: wine answers
// neither way.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "platform/win/battery_win.h"
#include "platform/win/brightness_win.h"
#include "recording_clock.h"

namespace mavu::platform::win {
namespace {

using testing::Journal;
using testing::RecordingClock;

// Fills a power status by hand for each row and compares the record made from it. The unknown
// values matter most: a percentage of 255 must give no record, while 120 is cut to 100, so the
// check for unknown has to win over the limit.
TEST(BatteryWin, PowerStatusValuesGiveTheBatteryRecordOrNothing) {
    struct Case {
        BYTE line, flag, percent;
        std::optional<BatteryState> expected;
    };
    const Case cases[] = {
        {1, 8, 57, BatteryState{57, true}},    // on the mains, charging
        {0, 1, 80, BatteryState{80, false}},   // on battery, high
        {0, 4, 3, BatteryState{3, false}},     // critical
        {1, 0, 100, BatteryState{100, true}},  // full, no flag set
        {0, 2, 0, BatteryState{0, false}},     // empty still counts
        {1, 1, 120, BatteryState{100, true}},  // a driver's overshoot is limited
        {1, 128, 255, std::nullopt},           // no system battery (a desktop computer)
        {0, 128 | 8, 50, std::nullopt},        // no system battery, whatever the rest says
        {1, 255, 255, std::nullopt},           // status unknown
        {0, 1, 255, std::nullopt},             // charge unknown
        {255, 1, 60, std::nullopt},            // power line unknown
    };
    // The status starts zeroed, so the fields not set from the row are the same in each case.
    for (const auto& c : cases) {
        SYSTEM_POWER_STATUS status{};
        status.ACLineStatus = c.line;
        status.BatteryFlag = c.flag;
        status.BatteryLifePercent = c.percent;
        const auto got = battery_from(status);
        SCOPED_TRACE(std::to_string(c.line) + " " + std::to_string(c.flag) + " " +
                     std::to_string(c.percent));
        // Stops at a mismatch, because the comparisons below read the expected record, and reading
        // an empty optional is undefined.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->percent, c.expected->percent);
            EXPECT_EQ(got->plugged, c.expected->plugged);
        }
    }
}

// The result depends on the machine, so no record passes too and only the range of a record is
// checked.
TEST(BatteryWin, TheSystemsPowerStatusIsReadWithoutError) {
    // Wine and desktop computers report no battery; a laptop a record within range.
    PowerStatusBattery battery;
    const auto state = battery.read();
    if (state) {
        EXPECT_GE(state->percent, 0);
        EXPECT_LE(state->percent, 100);
    }
}

// One way to the screen: reads the level it holds, or fails as told; records every call.
class FakeControl final : public BrightnessControl {
  public:
    // An empty level makes read throw. fail_on_write is the one level that write refuses; the
    // default of -1 matches none of the writes here, since the fades stop at 0.
    FakeControl(Journal& journal, std::string name, std::optional<int> level,
                int fail_on_write = -1)
        : m_journal(journal), m_name(std::move(name)), m_level(level), m_fail(fail_on_write) {}
    std::string name() const override { return m_name; }
    int read() override {
        // Recorded before the throw, so a way that was tried in vain still shows in the journal.
        m_journal.add(m_name + " read");
        if (!m_level) throw std::runtime_error("no monitor answers");
        return *m_level;
    }
    // A refused write is recorded too, but leaves the level as it was.
    void write(int percent) override {
        m_journal.add(m_name + " write " + std::to_string(percent));
        if (percent == m_fail) throw std::runtime_error("the monitor refused");
        m_level = percent;
    }

  private:
    // Held by reference, and shared with the clock, so the journal must outlive the control. The
    // tests declare it first for that reason: locals are destroyed in reverse order.
    Journal& m_journal;
    std::string m_name;
    std::optional<int> m_level;
    int m_fail;
};

// The levels the two ways hold, where an empty one cannot be read. monitor_fails_on goes to the
// DDC control only.
struct Screens {
    std::optional<int> wmi;
    std::optional<int> monitor;
    int monitor_fails_on = -1;
};

// The order of the list matters: the expected journals have WMI asked before DDC.
std::vector<std::unique_ptr<BrightnessControl>> controls(Journal& journal, const Screens& s) {
    std::vector<std::unique_ptr<BrightnessControl>> list;
    list.push_back(std::make_unique<FakeControl>(journal, "WMI", s.wmi));
    list.push_back(std::make_unique<FakeControl>(journal, "DDC", s.monitor, s.monitor_fails_on));
    return list;
}

using Lines = std::vector<std::string>;

// Both levels are set in the first case and differ, so 40 proves which way answered, and the
// missing "DDC read" proves that the second was not asked.
TEST(BrightnessWin, ReadingTakesTheFirstWayThatAnswers) {
    struct Case {
        const char* name;
        Screens screens;
        int expected;
        Lines calls;
    };
    const Case cases[] = {
        {"a laptop panel", {40, 70}, 40, {"WMI read"}},
        {"an outside monitor", {std::nullopt, 70}, 70, {"WMI read", "DDC read"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        RecordingClock clock(journal);
        FadingBrightness brightness(clock, controls(journal, c.screens));
        EXPECT_EQ(brightness.current(), c.expected);
        EXPECT_EQ(journal.lines(), c.calls);
    }
}

TEST(BrightnessWin, WithoutAnyWayBothCallsNameEveryFailure) {
    Journal journal;
    RecordingClock clock(journal);
    FadingBrightness brightness(clock, controls(journal, {std::nullopt, std::nullopt}));
    // One message joins the reasons of both ways, in the order they were tried.
    const std::string why =
        "cannot read the screen brightness (WMI: no monitor answers; DDC: no monitor answers)";
    try {
        brightness.current();
        // Reached only if the call returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), why);
    }
    try {
        brightness.fade_to(50);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), why);
    }
    // A fade needs the starting level, so when no way can be read nothing may be written either.
    for (const auto& line : journal.lines()) EXPECT_EQ(line.find("write"), std::string::npos);
}

// From 30 to 80 is 50, so ten steps of 5, with nine sleeps of 0.025 s between the writes and none
// after the last: 0.225 s in all. From 50 to 47 the steps are 0.3 each, and only the three that
// reach a new whole number are written, without sleeps for the others. Targets are limited before
// the fade: 95 to 105 ends at 100, and 2 to -5 at 0.
TEST(BrightnessWin, AFadeMovesInTenStepsThroughTheWayThatRead) {
    struct Case {
        const char* name;
        Screens screens;
        int target;
        Lines calls;
    };
    const Case cases[] = {
        {"up on the panel",
         {30, 90},
         80,
         {"WMI read",     "WMI write 35", "sleep 0.025",  "WMI write 40", "sleep 0.025",
          "WMI write 45", "sleep 0.025",  "WMI write 50", "sleep 0.025",  "WMI write 55",
          "sleep 0.025",  "WMI write 60", "sleep 0.025",  "WMI write 65", "sleep 0.025",
          "WMI write 70", "sleep 0.025",  "WMI write 75", "sleep 0.025",  "WMI write 80"}},
        // Small moves skip the steps that would not change the value.
        {"down a little on the monitor",
         {std::nullopt, 50},
         47,
         {"WMI read", "DDC read", "DDC write 49", "sleep 0.025", "DDC write 48", "sleep 0.025",
          "DDC write 47"}},
        // The commands pass 105 and -5 as they are; the screen stops at its ends.
        {"beyond the top",
         {95, std::nullopt},
         105,
         {"WMI read", "WMI write 96", "sleep 0.025", "WMI write 97", "sleep 0.025", "WMI write 98",
          "sleep 0.025", "WMI write 99", "sleep 0.025", "WMI write 100"}},
        {"below the bottom",
         {2, std::nullopt},
         -5,
         {"WMI read", "WMI write 1", "sleep 0.025", "WMI write 0"}},
        {"already there", {60, std::nullopt}, 60, {"WMI read"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new journal for each case, since the whole list of calls is compared.
        Journal journal;
        RecordingClock clock(journal);
        FadingBrightness brightness(clock, controls(journal, c.screens));
        brightness.fade_to(c.target);
        EXPECT_EQ(journal.lines(), c.calls);
    }
}

// From 10 to 60 each step is 5, so the levels are 15, 20, 25 and then 30, which the monitor
// refuses. The error names that level, the way and its reason.
TEST(BrightnessWin, AStepThatCannotBeSetStopsTheFadeWithTheReason) {
    Journal journal;
    RecordingClock clock(journal);
    // The third value is the level at which the DDC control refuses a write.
    FadingBrightness brightness(clock, controls(journal, {std::nullopt, 10, 30}));
    try {
        brightness.fade_to(60);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot set the screen brightness to 30 (DDC: the monitor refused)");
    }
    // The refused write is the last line: no sleep, no further step and no try through WMI comes
    // after it.
    EXPECT_EQ(journal.lines(),
              (Lines{"WMI read", "DDC read", "DDC write 15", "sleep 0.025", "DDC write 20",
                     "sleep 0.025", "DDC write 25", "sleep 0.025", "DDC write 30"}));
}

}  // namespace
}  // namespace mavu::platform::win
