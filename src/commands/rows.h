#pragma once
// One row of a family's table: the wake-mode rule and the conversation-mode rules that share a
// handler. A family writes its rows once; each list takes the rules of its own mode.

#include <optional>
#include <vector>

#include "core/rules.h"

namespace mavu::commands {

struct Row {
    /// The wake-mode rule; none means the row has no rule in wake mode.
    std::optional<Pred> wake;
    /// One conversation-mode rule per predicate, in order.
    std::vector<Pred> conversation;
    /// Tells the mode by t.wake().
    Handler act;
    After after = After::EnterConversation;
};

/// The rules of the rows for one mode, in row order.
inline Run rows_run(Mode mode, const std::vector<Row>& rows) {
    Run run;
    for (const auto& row : rows) {
        if (mode == Mode::Wake) {
            if (row.wake) run.push_back(rule(*row.wake, row.act, row.after));
            continue;
        }
        for (const auto& p : row.conversation) run.push_back(rule(p, row.act));
    }
    return run;
}

/// The wake word and every one of the texts.
inline Pred wake_and(std::initializer_list<const char*> texts) {
    Pred p = has("Mavu");
    for (const char* t : texts) p = std::move(p) && has(t);
    return p;
}

}  // namespace mavu::commands
