#pragma once
// Desktop notifications through the freedesktop.org notification service on D-Bus.

#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/notifier.h"

namespace mavu::linux_backend {

/// Shows each notification with org.freedesktop.Notifications.Notify (application "Mavu", the
/// icon as a file:// address, expiry after the duration), keeps the calling thread for the
/// duration and then closes it with CloseNotification. The program's empty body ("\n") is sent
/// as an empty body; where the service reads markup in bodies, &, < and > are escaped so the
/// text shows as it is. When no service answers, one line goes to the log and the call still
/// lasts the duration, so callers keep their pause; it never throws for that. Safe from
/// several threads at once.
class DbusNotifier final : public platform::Notifier {
  public:
    /// bus_address: a D-Bus address to connect to; empty means the session bus
    /// ($DBUS_SESSION_BUS_ADDRESS).
    DbusNotifier(platform::Logger& log, platform::Clock& clock,
                 const std::string& bus_address = "");
    ~DbusNotifier() override;

    void show(const std::string& title, const std::string& message, const std::string& icon_path,
              int seconds) override;

    /// Posts the notification with the same expiry and returns at once, without closing it
    /// afterwards; for announcements that must not hold their caller.
    void post(const std::string& title, const std::string& message, int seconds);

    /// Whether a notification service is registered now, or can be started by the bus; when
    /// not, why not.
    bool service_available(std::string* why = nullptr);

  private:
    std::optional<unsigned> notify(const std::string& title, const std::string& message,
                                   const std::string& icon_path, int duration);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace mavu::linux_backend
