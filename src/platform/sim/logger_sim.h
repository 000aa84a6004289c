#pragma once
// The simulated log: each line traced, and copied to the log file when one is set.

#include <string>

#include "platform/logger.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimLogger final : public platform::Logger {
  public:
    SimLogger(Trace& t, SimPlatform& p) : m_trace(t), m_platform(p) {}
    void write(platform::Level level, const std::string& message) override {
        m_trace.line("log", {platform::level_name(level), message});
        if (auto* file = m_platform.log_file()) file->write(level, message);
    }

  private:
    Trace& m_trace;
    SimPlatform& m_platform;
};

}  // namespace mavu::sim
