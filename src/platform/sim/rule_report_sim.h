#pragma once

#include "platform/rule_report.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

/// Traces each rule that acts as a `rule` line: group, family, guarded or unguarded.
class SimRuleReport final : public platform::RuleReport {
  public:
    explicit SimRuleReport(Trace& trace) : m_trace(trace) {}
    void rule_acted(std::string_view group, std::string_view family,
                    std::string_view kind) override {
        m_trace.line("rule", {std::string(group), std::string(family), std::string(kind)});
    }

  private:
    Trace& m_trace;
};

}  // namespace mavu::sim
