/*
 * Collects the distinct texts of the rule lists, the wake list before the conversation list, then
 * the wake word names and "Mavu".
 */
#include "shell/command_phrases.h"

#include <set>

#include "commands/families.h"
#include "core/text.h"

namespace mavu {

std::vector<std::string> command_phrase_texts() {
    commands::Families families;
    const auto lists = commands::build_rule_lists(families);
    std::vector<std::string> all;
    for (const RuleList* list : {&lists.wake, &lists.conversation})
        for (auto& text : list->predicate_texts()) all.push_back(std::move(text));
    for (const auto name : wake_word_names()) all.emplace_back(name);
    all.emplace_back("Mavu");
    std::vector<std::string> texts;
    std::set<std::string> seen;
    // The set takes a copy and reports whether it was new, so moving the text afterwards leaves
    // the set intact.
    for (auto& t : all)
        if (seen.insert(t).second) texts.push_back(std::move(t));
    return texts;
}

}  // namespace mavu
