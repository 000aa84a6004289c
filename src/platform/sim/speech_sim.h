#pragma once
// The simulated speech engine: each text traced with its rate, spoken in virtual time.

#include <string>

#include "platform/sim/sim_clock.h"
#include "platform/sim/trace.h"
#include "platform/speech_engine.h"

namespace mavu::sim {

/// Seconds the simulated speech engine takes for a text at a rate: its words at that many words
/// a minute.
double speaking_seconds(const std::string& text, int words_per_minute);

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimSpeech final : public platform::SpeechEngine {
  public:
    SimSpeech(Trace& t, SimClock& c) : m_trace(t), m_clock(c) {}
    void set_voice(const std::string& token) override { m_trace.line("voice", {token}); }
    void set_rate(int wpm) override { m_rate = wpm; }
    int rate() const override { return m_rate; }
    void set_volume(int volume) override { m_volume = volume; }
    void speak(const std::string& text) override {
        m_trace.line("say", {std::to_string(m_rate), text});
        m_clock.sleep(speaking_seconds(text, m_rate));
    }

  private:
    Trace& m_trace;
    SimClock& m_clock;
    int m_rate = 200;
    int m_volume = 100;
};

}  // namespace mavu::sim
