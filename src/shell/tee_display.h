#pragma once

#include "platform/status_display.h"

namespace mavu::shell {

/// Shows every change on one display and, when there is one, on a second.
class TeeDisplay final : public platform::StatusDisplay {
  public:
    TeeDisplay(platform::StatusDisplay& first, platform::StatusDisplay* second)
        : m_first(first), m_second(second) {}
    void show(const std::string& text) override {
        m_first.show(text);
        if (m_second) m_second->show(text);
    }
    void said(const std::string& text) override {
        m_first.said(text);
        if (m_second) m_second->said(text);
    }
    void microphone(double opacity) override {
        m_first.microphone(opacity);
        if (m_second) m_second->microphone(opacity);
    }

  private:
    platform::StatusDisplay& m_first;
    platform::StatusDisplay* m_second;
};

}  // namespace mavu::shell
