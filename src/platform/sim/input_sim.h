#pragma once
// The simulated keyboard and mouse: every key, chord, text, scroll and move, traced.

#include <string>
#include <vector>

#include "base/number_text.h"
#include "platform/input.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimInput final : public platform::Input {
  public:
    explicit SimInput(Trace& t) : m_trace(t) {}
    void press(const std::string& key) override { m_trace.line("press", {key}); }
    void hotkey(const std::vector<std::string>& keys) override { m_trace.line("hotkey", keys); }
    void type(const std::string& text) override { m_trace.line("type", {text}); }
    void scroll(int notches) override { m_trace.line("scroll", {std::to_string(notches)}); }
    void move(int dx, int dy, double seconds) override {
        m_trace.line("move", {std::to_string(dx), std::to_string(dy), shortest_text(seconds)});
    }

  private:
    Trace& m_trace;
};

}  // namespace mavu::sim
