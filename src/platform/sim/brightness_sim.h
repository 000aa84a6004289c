#pragma once
// The simulated backlight: fades traced; the level the script or the last fade set.

#include <string>

#include "platform/brightness.h"
#include "platform/sim/script.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimBrightness final : public platform::Brightness {
  public:
    explicit SimBrightness(Trace& t) : m_trace(t) {}
    int current() override { return m_percent; }
    void fade_to(int percent) override {
        m_percent = percent;
        m_trace.line("brightness", {std::to_string(percent)});
    }
    void take(const sim::Brightness& d) { m_percent = d.percent; }

  private:
    Trace& m_trace;
    int m_percent = 50;
};

}  // namespace mavu::sim
