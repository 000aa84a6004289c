#pragma once

#include <string>

#include "core/resources.h"
#include "platform/notifier.h"

namespace mavu {

/// Desktop notifications carrying the assistant's icon.
class Notices {
  public:
    Notices(platform::Notifier& notifier, const Resources& resources)
        : m_notifier(notifier), m_resources(resources) {}
    /// Shows the notification and blocks the calling thread for the whole duration. A message
    /// of a single line break shows the title with an empty body.
    void show_toast(const std::string& title, const std::string& message, int seconds) {
        m_notifier.show(title, message, m_resources.icon_path(), seconds);
    }

  private:
    platform::Notifier& m_notifier;
    const Resources& m_resources;
};

}  // namespace mavu
