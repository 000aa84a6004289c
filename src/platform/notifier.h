#pragma once

#include <string>

namespace mavu::platform {

/// Desktop notifications.
class Notifier {
  public:
    virtual ~Notifier() = default;
    /// Shows the notification, keeps it up for the given seconds, removes it, then returns.
    /// An empty icon path means the default application icon. Safe from several threads.
    virtual void show(const std::string& title, const std::string& message,
                      const std::string& icon_path, int seconds) = 0;
};

}  // namespace mavu::platform
