#pragma once
// SimFixture plus what the rule and worker tests need: running rules as one group of a list,
// reading the trace back by kind, and the virtual time spent.

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules.h"
#include "core/turn.h"
#include "support/sim_fixture.h"

namespace mavu::testing {

class SimHarness : public SimFixture {
  public:
    /// start: start-up directives of a simulation script ("clock 2024-05-01 07:05:09\n...").
    explicit SimHarness(const std::string& start = "") : SimFixture(start) {
        services().speech.configure();  // the usual voice and rate, as the listening loop sets
    }

    /// Runs the rules as the only group of a list of the mode on the utterance, as run() does
    /// (once per harness). An exception from a handler is caught and its text kept in error().
    /// What the turn recorded: whether a guarded rule handled the utterance, and the mode
    /// changes it asked for.
    struct TurnRecord {
        bool handled = false;
        int openings = 0;
        bool ends_conversation = false;
    };
    TurnRecord run_rules(Run rules, Mode mode, UtteranceState& state) {
        RuleList list(mode);
        list.add_group("G", {std::move(rules)});
        TurnRecord record;
        run([&] {
            Turn turn(state, services(), mode);
            try {
                list.run(turn);
            } catch (const std::exception& e) {
                m_error = e.what();
            }
            record = {turn.handled(), turn.openings(), turn.ends_conversation()};
        });
        return record;
    }
    const std::string& error() const { return m_error; }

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
    double elapsed_seconds() { return static_cast<double>(sim().clock().elapsed_us()) / 1e6; }

  private:
    std::vector<std::string> lines(std::initializer_list<std::string_view> kinds,
                                   bool with_time) const {
        std::vector<std::string> out;
        std::istringstream in(trace());
        for (std::string line; std::getline(in, line);) {
            const std::string rest = line.substr(line.find('\t') + 1);
            const std::string kind = rest.substr(0, rest.find('\t'));
            bool wanted = kinds.size() == 0;
            for (auto k : kinds) wanted = wanted || k == kind;
            if (wanted) out.push_back(with_time ? line : rest);
        }
        return out;
    }

    std::string m_error;
};

}  // namespace mavu::testing
