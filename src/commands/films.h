#pragma once
// Films and plans: a web search for top films, the film files the discovery scan has found so
// far, one of them played at random, and a random suggestion for a day or a holiday.

#include <string>
#include <vector>

#include "core/discovered.h"
#include "core/rules.h"

namespace mavu::commands {

/// "[" then each path in single quotes with every backslash doubled (in double quotes when the
/// path holds a single quote), separated by ", ", then "]".
std::string film_list_text(const std::vector<std::string>& paths);

/// The film rules, then the plan rules; they follow the address rule in its group.
Run films_and_plans(const Discovered& found, Mode mode);

}  // namespace mavu::commands
