#pragma once
// The simulated status display: what it shows and the microphone's opacity, traced.

#include <string>

#include "base/number_text.h"
#include "platform/sim/trace.h"
#include "platform/status_display.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimDisplay final : public platform::StatusDisplay {
  public:
    explicit SimDisplay(Trace& t) : m_trace(t) {}
    void show(const std::string& text) override { m_trace.line("show", {text}); }
    void said(const std::string& text) override { m_trace.line("said", {text}); }
    void microphone(double opacity) override { m_trace.line("mic", {shortest_text(opacity)}); }

  private:
    Trace& m_trace;
};

}  // namespace mavu::sim
