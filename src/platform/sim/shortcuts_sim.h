#pragma once
// The simulated shortcut writer: each link and its target, traced.

#include <string>

#include "platform/desktop.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimShortcuts final : public platform::ShortcutWriter {
  public:
    explicit SimShortcuts(Trace& t) : m_trace(t) {}
    void write(const std::string& link, const std::string& target) override {
        m_trace.line("shortcut", {link, target});
    }

  private:
    Trace& m_trace;
};

}  // namespace mavu::sim
