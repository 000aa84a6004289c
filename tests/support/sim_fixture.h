#pragma once
// A simulated platform for in-process tests: services over recording fakes, the trace in a
// string, and a way to run code as a task on virtual time.

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "core/services.h"
#include "platform/sim/sim_platform.h"

namespace mavu::testing {

class SimFixture {
  public:
    explicit SimFixture(const std::string& script = "") {
        std::istringstream in(script);
        m_sim = std::make_unique<sim::SimPlatform>(sim::parse_script(in), m_trace);
        m_services = std::make_unique<Services>(
            m_sim->services(),
            Resources{"loading.png", "Mavu_logo.png", "Mavu_logo.ico", "microphone.png"},
            Settings{});
    }

    sim::SimPlatform& sim() { return *m_sim; }
    Services& services() { return *m_services; }
    std::string trace() const { return m_trace.str(); }

    /// Runs body as the task "main" on virtual time, until it returns; other tasks are dropped.
    void run(std::function<void()> body) {
        m_sim->clock().start_task("main", std::move(body));
        m_sim->clock().run_until_finished("main");
    }

  private:
    std::ostringstream m_trace;
    std::unique_ptr<sim::SimPlatform> m_sim;
    std::unique_ptr<Services> m_services;
};

}  // namespace mavu::testing
