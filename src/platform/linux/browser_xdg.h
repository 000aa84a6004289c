#pragma once

#include "platform/browser.h"
#include "platform/logger.h"

namespace mavu::linux_backend {

/// Opens addresses with xdg-open (the desktop's default browser), the address as its one
/// argument.
class XdgBrowser final : public platform::Browser {
  public:
    /// log receives a line when xdg-open ends with a non-zero status.
    explicit XdgBrowser(platform::Logger* log = nullptr) : m_log(log) {}
    /// Returns once xdg-open has started; it is collected in the background, because it may
    /// stay until the browser it started is closed. Throws when xdg-open cannot be started.
    void open(const std::string& address) override;

  private:
    platform::Logger* m_log;
};

}  // namespace mavu::linux_backend
