/*
 * Builds rule lists only to read their texts. Examples come first, then capitalised words found
 * only in the rules, then the wake word's names and "Mavu"; a last pass drops exact repeats and
 * keeps the first, so "Stop" and "stop" would both stay.
 */
#include "shell/command_phrases.h"

#include <set>

#include "base/words.h"
#include "commands/families.h"
#include "core/text.h"

namespace mavu {
namespace {

// Looks for A to Z anywhere in the word; the bytes of other UTF-8 letters never fall in that
// range.
bool has_capital(std::string_view word) {
    for (const char c : word)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

std::string lower_case(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The words the rules always write with a capital ("Monday", "English") that no example has:
// the recogniser writes a word as its texts spell it, and these rules hold only so spelled.
std::vector<std::string> spellings_beyond(const std::vector<std::string>& examples,
                                          const std::vector<std::string>& rule_texts) {
    std::set<std::string> in_examples, lower;
    for (const auto& text : examples)
        for (const auto word : words_of(text)) in_examples.emplace(word);
    // This pass must finish before the next begins: the small-letter form that rules a word out
    // may stand in a later text.
    for (const auto& text : rule_texts)
        for (const auto word : words_of(text))
            if (!has_capital(word)) lower.emplace(word);
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& text : rule_texts)
        for (const auto word : words_of(text)) {
            const std::string w(word);
            // With "Monday", "May" and "may" in the rules and none in the examples, "Monday" is
            // kept and "May" dropped. The insert stands last so that seen records only words that
            // passed the other tests.
            if (has_capital(w) && !in_examples.count(w) && !lower.count(lower_case(w)) &&
                seen.insert(w).second)
                out.push_back(w);
        }
    return out;
}

}  // namespace

std::vector<std::string> command_phrase_texts() {
    // Declared before the lists built from it, so it outlives them.
    commands::Families families;
    const auto lists = commands::build_rule_lists(families);
    std::vector<std::string> examples, rule_texts;
    for (const RuleList* list : {&lists.wake, &lists.conversation}) {
        for (auto& row : list->rows())
            for (auto& example : row.examples) examples.push_back(std::move(example));
        for (auto& text : list->predicate_texts()) rule_texts.push_back(std::move(text));
    }
    // Copied, not moved, because spellings_beyond still reads examples.
    std::vector<std::string> all = examples;
    for (auto& word : spellings_beyond(examples, rule_texts)) all.push_back(std::move(word));
    for (const auto name : wake_word_names()) all.emplace_back(name);
    all.emplace_back("Mavu");
    std::vector<std::string> texts;
    std::set<std::string> seen;
    for (auto& t : all)
        if (seen.insert(t).second) texts.push_back(std::move(t));
    return texts;
}

}  // namespace mavu
