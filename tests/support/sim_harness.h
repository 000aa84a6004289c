#pragma once
// Runs parts of the assistant on the simulated platform, on virtual time, and reads back what
// they did from the trace. Header-only; for tests.

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules.h"
#include "core/services.h"
#include "core/turn.h"
#include "platform/sim/sim_platform.h"

namespace mavu::testing {

inline sim::Script script_of(const std::string& text) {
    std::istringstream in(text);
    return sim::parse_script(in);
}

class SimHarness {
    // First, so it exists before the platform that writes to it.
    std::ostringstream m_out;

  public:
    sim::SimPlatform sim;
    Services io;
    /// The text of an exception that escaped run_rules, if any.
    std::string error;

    /// start: start-up directives of a simulation script ("clock 2024-05-01 07:05:09\n...").
    explicit SimHarness(const std::string& start = "")
        : sim(script_of(start), m_out), io(sim.services(), Resources{}, Settings{}) {
        io.speech.configure();  // the usual voice and rate, as the listening loop sets them
    }

    /// Runs body as the task "listening" until it returns, letting the workers it starts run on
    /// the virtual clock meanwhile; tasks still waiting then are dropped. Once per harness.
    void run(std::function<void()> body) {
        sim.clock().start_task("listening", std::move(body));
        sim.clock().run_until_finished("listening");
    }

    /// Runs the rules as the only group of a list of the mode on the utterance, as run() does.
    /// Exceptions from the handlers are caught and their text kept in error.
    void run_rules(Run rules, Mode mode, UtteranceState& state) {
        RuleList list(mode);
        list.add_group("G", {std::move(rules)});
        run([&] {
            Turn turn(state, io, mode);
            try {
                list.run(turn);
            } catch (const std::exception& e) {
                error = e.what();
            }
        });
    }

    /// The trace lines without their times ("say\t200\tIt's 07:05:09"), only the given kinds
    /// when any are given.
    std::vector<std::string> events(std::initializer_list<std::string_view> kinds = {}) const {
        return lines(kinds, false);
    }
    /// The same with the times ("12.345\tsay\t215\t...").
    std::vector<std::string> timed_events(
        std::initializer_list<std::string_view> kinds = {}) const {
        return lines(kinds, true);
    }
    double elapsed_seconds() { return static_cast<double>(sim.clock().elapsed_us()) / 1e6; }

  private:
    std::vector<std::string> lines(std::initializer_list<std::string_view> kinds,
                                   bool with_time) const {
        std::vector<std::string> out;
        std::istringstream in(m_out.str());
        for (std::string line; std::getline(in, line);) {
            const auto tab = line.find('\t');
            const std::string rest = line.substr(tab + 1);
            const std::string kind = rest.substr(0, rest.find('\t'));
            bool wanted = kinds.size() == 0;
            for (auto k : kinds) wanted = wanted || k == kind;
            if (wanted) out.push_back(with_time ? line : rest);
        }
        return out;
    }
};

}  // namespace mavu::testing
