#pragma once
// The simulated notifications: traced, each shown for its seconds of virtual time.

#include <string>

#include "platform/notifier.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimNotifier final : public platform::Notifier {
  public:
    SimNotifier(Trace& t, SimClock& c) : m_trace(t), m_clock(c) {}
    void show(const std::string& title, const std::string& message, const std::string&,
              int seconds) override {
        m_trace.line("notify", {title, message, std::to_string(seconds)});
        m_clock.sleep(seconds);
    }

  private:
    Trace& m_trace;
    SimClock& m_clock;
};

}  // namespace mavu::sim
