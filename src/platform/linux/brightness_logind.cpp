// The session manager sets the backlight for an unprivileged user of the active session.

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <algorithm>
#include <stdexcept>

#include "platform/linux/power_sysfs.h"

namespace mavu::linux_backend {

// Asks logind over the system bus to set the named backlight device, with "auto" standing for the
// caller's own session. The call blocks for up to 5000 ms, and a missing bus or an error reply, a
// timeout included, is thrown as std::runtime_error.
void set_backlight_through_logind(const std::string& device, long value) {
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        throw std::runtime_error("cannot set the screen brightness: no D-Bus system bus (" +
                                 bus.lastError().message().toStdString() + ")");
    auto call = QDBusMessage::createMethodCall("org.freedesktop.login1",
                                               "/org/freedesktop/login1/session/auto",
                                               "org.freedesktop.login1.Session", "SetBrightness");
    // SetBrightness takes an unsigned number, so a negative value is raised to 0 first; cast
    // directly, -1 would become 4294967295.
    call << QString("backlight") << QString::fromStdString(device)
         << static_cast<uint>(std::max(0L, value));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw std::runtime_error("cannot set the screen brightness: " +
                                 reply.errorMessage().toStdString());
}

}  // namespace mavu::linux_backend
