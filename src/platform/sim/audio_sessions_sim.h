#pragma once
// The simulated audio sessions and master endpoint: the volumes set on them, traced.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/volume_curve.h"
#include "platform/audio_sessions.h"
#include "platform/master_endpoint.h"
#include "platform/sim/script.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimSessions final : public platform::AudioSessions {
  public:
    SimSessions(Trace& t, const std::vector<std::string>& names) : m_trace(t) {
        std::uint32_t id = 1;
        for (const auto& n : names) m_sessions.push_back({id++, n, n == "self"});
    }
    std::vector<platform::AudioSession> list() override { return m_sessions; }
    /// As on a real system, a volume outside 0..1 is refused and nothing is traced.
    void set_volume(const platform::AudioSession& s, double volume) override {
        if (!(volume >= 0.0 && volume <= 1.0))
            throw std::invalid_argument("Session volume must be between 0 and 1");
        m_trace.line("session", {s.name, Trace::fixed(volume, 2)});
    }

  private:
    Trace& m_trace;
    std::vector<platform::AudioSession> m_sessions;
};

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimEndpoint final : public platform::MasterEndpoint {
  public:
    explicit SimEndpoint(Trace& t) : m_trace(t) {}
    double level_db() override { return m_db; }
    void set_level_db(double db) override {
        m_db = db;
        m_trace.line("endpoint",
                     {Trace::fixed(db, 4),
                      std::to_string(volume_curve::round_half_even(volume_curve::unscale(db)))});
    }
    void take(const Endpoint& d) { m_db = d.db; }

  private:
    Trace& m_trace;
    double m_db = -8.4258;
};

}  // namespace mavu::sim
