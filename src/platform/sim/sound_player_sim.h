#pragma once
// The simulated sound player: each file traced, played for a fixed virtual time.

#include <string>

#include "platform/sim/sim_clock.h"
#include "platform/sim/trace.h"
#include "platform/sound_player.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimSound final : public platform::SoundPlayer {
  public:
    SimSound(Trace& t, SimClock& c) : m_trace(t), m_clock(c) {}
    void play(const std::string& file) override {
        m_trace.line("play", {file});
        m_clock.sleep(k_sound_seconds);
    }
    /// Every simulated alarm sound lasts this long.
    static constexpr double k_sound_seconds = 5.0;

  private:
    Trace& m_trace;
    SimClock& m_clock;
};

}  // namespace mavu::sim
