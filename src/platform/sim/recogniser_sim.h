#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/recogniser.h"
#include "platform/sim/script.h"
#include "platform/sim/sim_clock.h"

namespace mavu::sim {

// The recogniser plays the script: each listen takes the directives up to the next phrase and
// hands the others to the services as it meets them.
// Internal to the simulated backend: SimPlatform builds and wires it.
class SimRecogniser final : public platform::Recogniser {
  public:
    SimRecogniser(std::vector<Directive> d, SimClock& clock,
                  std::function<void(const Directive&)> deliver)
        : m_directives(std::move(d)), m_clock(clock), m_deliver(std::move(deliver)) {}
    platform::Phrase listen() override;
    /// Called once, when the first listen begins.
    std::function<void()> on_first_listen;
    std::string recognise(const platform::Phrase& phrase, const std::string& language) override;
    void keep_listening() { m_keep_listening = true; }
    void inject(Directive d);

  private:
    std::optional<Directive> next_directive();
    void wait_for_injection();

    std::vector<Directive> m_directives;
    std::size_t m_next = 0;
    SimClock& m_clock;
    std::function<void(const Directive&)> m_deliver;
    bool m_keep_listening = false;
    std::mutex m_injected_mutex;
    std::deque<Directive> m_injected;
    int m_waiter = -1;  // the task waiting for an injected directive
    std::optional<Fail> m_failure;
};

}  // namespace mavu::sim
