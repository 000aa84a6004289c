#pragma once
// The simulated processes: each command traced; exit statuses come from the script.

#include <deque>
#include <string>

#include "platform/processes.h"
#include "platform/sim/script.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimProcesses final : public platform::Processes {
  public:
    explicit SimProcesses(Trace& t) : m_trace(t) {}
    int run(platform::Via via, const std::string& command, platform::Wait wait) override {
        m_trace.line("run", {via == platform::Via::Shell ? "shell" : "direct", command});
        int status = 0;
        if (!m_exits.empty()) {
            status = m_exits.front();
            m_exits.pop_front();
        }
        return wait == platform::Wait::NoWait ? 0 : status;
    }
    void take(const Exit& d) { m_exits.push_back(d.status); }

  private:
    Trace& m_trace;
    std::deque<int> m_exits;
};

}  // namespace mavu::sim
