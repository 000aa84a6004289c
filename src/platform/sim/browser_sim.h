#pragma once
// The simulated browser: each address opened, traced.

#include <string>

#include "platform/browser.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimBrowser final : public platform::Browser {
  public:
    explicit SimBrowser(Trace& t) : m_trace(t) {}
    void open(const std::string& address) override { m_trace.line("open", {address}); }

  private:
    Trace& m_trace;
};

}  // namespace mavu::sim
