#pragma once

#include <string>

#include "platform/desktop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// The simulated desktop has one window titled with the search text, the assistant's console,
// and whatever windows the hook adds (the main window once it is built).
// Internal to the simulated backend: SimPlatform builds and wires it.
class SimWindows final : public platform::WindowSearch {
  public:
    SimWindows(Trace& t, SimPlatform& owner) : m_trace(t), m_owner(owner) {}
    int hide(const std::string&) override { return search("hide", false); }
    int show(const std::string&) override { return search("show", true); }

  private:
    int search(const char* what, bool show) {
        const int found = 1 + (m_owner.on_window_search ? m_owner.on_window_search(show) : 0);
        m_trace.line("windows", {what, std::to_string(found)});
        return found;
    }
    Trace& m_trace;
    SimPlatform& m_owner;
};

}  // namespace mavu::sim
