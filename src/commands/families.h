#pragma once
// The state of every command family, and the two rule lists built over it. Family state lives
// as long as the listening thread.

#include <string>
#include <vector>

#include "commands/calculator.h"
#include "commands/echo.h"
#include "commands/lists_games.h"
#include "commands/timer_count.h"
#include "commands/web_questions.h"
#include "core/discovered.h"
#include "core/rules.h"
#include "tasks/page_scrolling.h"

namespace mavu::commands {

struct Families {
    Families() = default;
    /// The rule lists' handlers hold references into it, and its workers run on: it stays where
    /// it was made.
    Families(const Families&) = delete;
    Families& operator=(const Families&) = delete;

    EchoState echo;
    CalcState calc;
    /// The amount of the last timer or reminder; read from any thread.
    TimerCount timer_count;
    /// Films, music and application paths found by the discovery scan; written by its task.
    Discovered discovered;
    SearchState search;
    ListsState lists;
    /// Declared last: destroyed first, it stops the scrolling workers while the rest is there.
    tasks::PageScrolling scrolling;
};

struct RuleLists {
    RuleList wake{Mode::Wake};
    RuleList conversation{Mode::Conversation};
};

/// Both lists in precedence order. The lists' handlers keep references into families.
RuleLists build_rule_lists(Families& families);

/// The fields of the simulation's state line for the family state (remember, list, calc,
/// timer_count, search), each as "name=value".
std::vector<std::string> family_state_fields(const Families& families);

}  // namespace mavu::commands
