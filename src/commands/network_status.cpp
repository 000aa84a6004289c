#include "commands/network_status.h"

#include <stdexcept>

#include "commands/calc_math.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

constexpr int k_notice_seconds = 10;

// Delivers one result by voice, on screen and as a toast, and returns the same text so that the
// caller can store it for repeating.
std::string announce(Turn& t, const char* what, double bits_per_second) {
    const std::string text = std::string(what) + mbps_text(bits_per_second) + " Mbps";
    t.say(text);
    t.show(text);
    t.io().notices.show_toast("Mavu", text, k_notice_seconds);
    return text;
}

// What was spoken and shown before a failure stays; only the apology follows.
void speed_test(Turn& t) {
    t.say("Checking network speed, please wait");
    t.show("Please wait...");
    try {
        auto& client = *t.io().os.speed_test;
        const std::string down = announce(t, "Download speed - ", client.download());
        const std::string up = announce(t, "Upload speed - ", client.upload());
        // Reached only when both measurements succeed; if the upload throws, this assignment is
        // skipped even though the download figure has already been announced.
        t.state().repeat = down + up;
    } catch (const std::exception& e) {
        t.say("I'm unable to check network speed");
        t.io().log().debug(e.what());
    }
}

// A machine without a battery fails the command as a whole.
void battery_status(Turn& t) {
    const auto b = t.io().os.battery->read();
    if (!b) throw std::runtime_error("this computer has no battery");
    const std::string percent = std::to_string(b->percent);
    t.reply(b->plugged
                ? "Your PC is plugged in, charging....." + percent + "% on battery"
                : "Your PC is not plugged in, discharging....." + percent + "% on battery left");
}

}  // namespace

std::string mbps_text(double bits_per_second) {
    // For example, 50331648 bits per second becomes 49152 after the first division and 48 after
    // the second.
    return number_text(bits_per_second / 1024 / 1024);
}

Run network_status(Mode m) {
    // Wake mode has no "speed" together with "network" or "internet".
    return family_run("speed test and battery status", m,
                      {{wake_and({"network", "test"}) || wake_and({"network", "status"}) ||
                            wake_and({"internet", "test"}) || wake_and({"internet", "status"}) ||
                            wake_and({"speed", "test"}),
                        {has("network") && has("test"), has("network") && has("speed"),
                         has("network") && has("status"), has("internet") && has("test"),
                         has("internet") && has("speed"), has("internet") && has("status"),
                         has("speed") && has("test")},
                        speed_test,
                        {"Mavu run a speed test", "check my internet speed", "network status"}},
                       in_both_modes(has("battery") && has("status"), battery_status,
                                     {"Mavu what is my battery status", "battery status"})});
}

}  // namespace mavu::commands
