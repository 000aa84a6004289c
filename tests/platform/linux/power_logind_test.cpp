// The power commands' schedule through a stand-in session manager on a private bus.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/linux/power_logind.h"
#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

using testing::Child;
using testing::DbusSession;

// Runs schedule_power against a private bus and gathers what it did in one Outcome: the request
// the session manager received, the shutdown command line, the announcement and the error text.
// The announcer and the command runner are lambdas that only record their arguments, so no
// shutdown program is run from here. The table covers a manager that answers, one that refuses and
// no bus at all, and the later tests cover the failure of both ways and the mapping from command
// text to action.
struct Outcome {
    std::string scheduled;  ///< the session manager's line, or empty
    std::vector<std::string> ran;
    std::string announced;
    std::string failure;
};

Outcome schedule_with(PowerAction action, const char* manager, int shutdown_status) {
    // Declared before the child so that it is destroyed after it: the service goes away while its
    // bus still exists.
    DbusSession bus;
    std::unique_ptr<Child> service;
    // Null and "" differ here: null starts no service and later passes an address that leads
    // nowhere, while "" starts the service without an extra argument.
    if (manager) {
        std::vector<std::string> argv = {MAVU_LOGIND_SERVICE};
        if (*manager) argv.push_back(manager);
        service = std::make_unique<Child>(
            argv, testing::Environment{{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
        // Holds the test until the service reports that it is up, so that the request is not sent
        // too early.
        EXPECT_EQ(service->read_line(10.0), "ready");
    }
    Outcome out;
    // Taken before the call, and from the wall clock, because the requested time is compared as
    // microseconds since the epoch.
    const auto before = std::chrono::system_clock::now();
    try {
        schedule_power(
            action,
            [&](const std::string& title, const std::string& message, int seconds) {
                out.announced = title + " | " + message + " | " + std::to_string(seconds);
            },
            [&](const std::vector<std::string>& argv) {
                out.ran = argv;
                // Stands for the exit status of the shutdown program: 0 means it accepted the
                // schedule, 1 makes this way fail too.
                return shutdown_status;
            },
            manager ? bus.address() : "unix:path=/nonexistent/bus");
    } catch (const std::runtime_error& e) {
        out.failure = e.what();
    }
    if (service) {
        // With a refusing manager no line is expected, so the short wait runs out and scheduled
        // stays empty.
        if (const auto line = service->read_line(0.5)) {
            // The time asked for is the grace period from now, in microseconds.
            const auto tab = line->rfind('\t');
            // The number follows the last tab, so "schedule\tpoweroff\t" plus the time splits into
            // the time and "schedule\tpoweroff".
            const auto usec = std::stoll(line->substr(tab + 1));
            const auto expected =
                std::chrono::duration_cast<std::chrono::microseconds>(
                    (before + std::chrono::seconds(k_power_grace_seconds)).time_since_epoch())
                    .count();
            // The tolerance is 3e6 microseconds, three seconds either way, since the call reads
            // the clock some time after before was taken.
            EXPECT_NEAR(static_cast<double>(usec - expected), 0.0, 3e6) << *line;
            out.scheduled = line->substr(0, tab);
        }
    }
    return out;
}

TEST(PowerSchedule, GracePeriodAnnouncedThroughTheSessionManagerOrTheShutdownProgram) {
    const std::string cancel = "Save your work. To cancel, run: shutdown -c";
    struct Case {
        const char* name;
        PowerAction action;
        const char* manager;  ///< nullptr: no bus at all; "": answers; "refuse"
        int shutdown_status;
        Outcome expected;
    };
    // The announced time depends on which way worked: 30 seconds through the manager, but 60 with
    // "+1", because the shutdown program is given whole minutes.
    const Case cases[] = {
        {"session manager powers off",
         PowerAction::PowerOff,
         "",
         0,
         {"schedule\tpoweroff",
          {},
          "Your computer will turn off in 30 seconds | " + cancel + " | 30",
          ""}},
        {"session manager restarts",
         PowerAction::Reboot,
         "",
         0,
         {"schedule\treboot",
          {},
          "Your computer will restart in 30 seconds | " + cancel + " | 30",
          ""}},
        {"session manager refuses",
         PowerAction::PowerOff,
         "refuse",
         0,
         {"",
          {"shutdown", "-P", "+1"},
          "Your computer will turn off in 1 minute | " + cancel + " | 60",
          ""}},
        {"no bus",
         PowerAction::Reboot,
         nullptr,
         0,
         {"",
          {"shutdown", "-r", "+1"},
          "Your computer will restart in 1 minute | " + cancel + " | 60",
          ""}},
    };
    for (const auto& c : cases) {
        const auto out = schedule_with(c.action, c.manager, c.shutdown_status);
        EXPECT_EQ(out.scheduled, c.expected.scheduled) << c.name;
        EXPECT_EQ(out.ran, c.expected.ran) << c.name;
        EXPECT_EQ(out.announced, c.expected.announced) << c.name;
        // A refusing manager or a missing bus is no failure as long as the shutdown program takes
        // over.
        EXPECT_EQ(out.failure, "") << c.name;
    }
}

TEST(PowerSchedule, NeitherWayIsAFailureNotAnAnnouncement) {
    const auto out = schedule_with(PowerAction::PowerOff, "refuse", 1);
    // Nothing may be announced until one of the ways has worked, or the user would be warned of a
    // shutdown that never comes.
    EXPECT_EQ(out.announced, "");
    // The error has to carry both causes, the manager's refusal and the program's status.
    EXPECT_NE(out.failure.find("Permission denied"), std::string::npos) << out.failure;
    EXPECT_NE(out.failure.find("shutdown ended with status 1"), std::string::npos) << out.failure;
}

TEST(PowerSchedule, OnlyThePowerCommandsAreScheduled) {
    EXPECT_EQ(power_action("shutdown /s"), PowerAction::PowerOff);
    EXPECT_EQ(power_action("shutdown /r"), PowerAction::Reboot);
    // Naming the shutdown program is not enough: a different switch gives no action.
    EXPECT_EQ(power_action("shutdown /a"), std::nullopt);
    EXPECT_EQ(power_action("calc.exe"), std::nullopt);
}

}  // namespace
}  // namespace mavu::linux_backend
