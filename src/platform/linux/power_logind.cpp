/*
 * Turns a shutdown command into an action and schedules it. schedule_power tries the session
 * manager over D-Bus first and falls back to the shutdown program, keeping the first failure's
 * text so that a final error names both. The user is told only after one of the two has accepted
 * the schedule, with the delay that one uses. A single table supplies the words each way needs for
 * an action.
 */
#include "platform/linux/power_logind.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <array>
#include <atomic>
#include <stdexcept>

namespace mavu::linux_backend {
namespace {

// One action in the forms it takes: the program's command, logind's type, the shutdown option and
// the verb for messages. A new action needs a row in k_power, or row_of throws for it.
struct PowerRow {
    std::string_view command;
    PowerAction action;
    const char* logind_type;
    const char* shutdown_option;
    const char* what;
};

constexpr std::array<PowerRow, 2> k_power = {{
    {"shutdown /s", PowerAction::PowerOff, "poweroff", "-P", "turn off"},
    {"shutdown /r", PowerAction::Reboot, "reboot", "-r", "restart"},
}};

const PowerRow& row_of(PowerAction action) {
    for (const auto& row : k_power)
        if (row.action == action) return row;
    // A logic_error is not a runtime_error, so the handlers in schedule_power would not take it
    // for a failed schedule.
    throw std::logic_error("unknown power action");
}

QDBusConnection connect_system_bus(const std::string& address) {
    if (address.empty()) return QDBusConnection::systemBus();
    static std::atomic<int> serial{0};
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("mavu-power-%1").arg(++serial));
}

constexpr const char* k_how_to_cancel = "Save your work. To cancel, run: shutdown -c";

}  // namespace

std::optional<PowerAction> power_action(std::string_view command) {
    // The whole text must match, letter case and spacing included: "shutdown /s /t 0" gives
    // nothing.
    for (const auto& row : k_power)
        if (row.command == command) return row.action;
    return std::nullopt;
}

void schedule_through_logind(PowerAction action, std::chrono::system_clock::time_point when,
                             const std::string& bus_address) {
    auto bus = connect_system_bus(bus_address);
    if (!bus.isConnected())
        throw std::runtime_error("no D-Bus system bus (" + bus.lastError().message().toStdString() +
                                 ")");
    auto call =
        QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "ScheduleShutdown");
    const auto usec =
        std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    // logind takes a string and an unsigned 64-bit count of microseconds since the epoch, and the
    // cast gives the argument that D-Bus type. A time 30 seconds ahead is 30,000,000 above the
    // present count.
    call << QString(row_of(action).logind_type) << static_cast<qulonglong>(usec);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("the session manager did not schedule it: " +
                                 reply.errorMessage().toStdString());
}

std::vector<std::string> shutdown_program_argv(PowerAction action) {
    return {"shutdown", row_of(action).shutdown_option, "+1"};
}

void schedule_power(PowerAction action, const Announce& announce,
                    const std::function<int(const std::vector<std::string>&)>& run,
                    const std::string& bus_address) {
    // Looked up before anything is scheduled, so an unknown action throws with nothing started.
    const auto& row = row_of(action);
    const auto title = [&](const std::string& when) {
        return std::string("Your computer will ") + row.what + " in " + when;
    };
    std::string logind_failure;
    try {
        schedule_through_logind(
            action, std::chrono::system_clock::now() + std::chrono::seconds(k_power_grace_seconds),
            bus_address);
        if (announce)
            announce(title(std::to_string(k_power_grace_seconds) + " seconds"), k_how_to_cancel,
                     k_power_grace_seconds);
        return;
    } catch (const std::runtime_error& e) {
        // Kept rather than thrown, because the shutdown program may still succeed; it is shown
        // only if that fails too.
        logind_failure = e.what();
    }
    int status = -1;
    try {
        status = run(shutdown_program_argv(action));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot " + std::string(row.what) +
                                 " the computer: " + logind_failure + "; " + e.what());
    }
    // The program can fail by throwing from run or by a status other than 0, and both end in an
    // error that starts with logind's reason.
    if (status != 0)
        throw std::runtime_error("cannot " + std::string(row.what) +
                                 " the computer: " + logind_failure +
                                 "; shutdown ended with status " + std::to_string(status));
    // The delay here is the minute of "+1", not k_power_grace_seconds, so the text and the display
    // time both differ from those above.
    if (announce) announce(title("1 minute"), k_how_to_cancel, 60);
}

}  // namespace mavu::linux_backend
