#pragma once
// The rule notation in a compact text form, for the key tables that are transcribed as they are
// given (shell shortcuts, editing and media keys, display settings): each is a constexpr table of
// rows in the order the rules are tested. Every other family writes its rows with the
// combinators of core/rules.h.
//
//   "Mavu&open&windows ink"   the utterance contains each phrase (spaces are part of a phrase)
//   "=Mavu save"              the whole utterance is the phrase
//   "^say "                   the utterance begins with the phrase
//   "A&B|C&D"                 alternatives; "&" binds tighter than "|"
//   "open search;open windows search"   several rules, in that order (conversation cells)

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "core/rules.h"

namespace mavu::commands {

/// One predicate; throws std::invalid_argument for an empty text or an empty phrase.
Pred notation(std::string_view text);

/// One predicate per ';'-separated part, in order; nothing for an empty text.
std::vector<Pred> notation_list(std::string_view text);

/// A rule that presses keys and speaks a fixed reply. Empty wake: no wake-mode rule; empty
/// conversation: no conversation rule. conversation_action and conversation_reply, when set,
/// replace action and reply for the conversation-mode rules.
///
/// Action steps, separated by "; ": "hotkey win,ctrl,left" (a chord, key names of the input
/// facade), "press enter", "wait 0.5" (seconds), "type TEXT" (typed with mavu_write).
struct KeyRow {
    std::string_view wake;
    std::string_view conversation;
    std::string_view action;
    std::string_view reply;
    /// Two or three utterances that reach the row (see Examples); empty ones are none.
    std::array<std::string_view, 3> examples;
    std::string_view conversation_action = {};
    std::string_view conversation_reply = {};
};

/// The family rows of a key table, in order: the wake cell one predicate (empty: no wake-mode
/// rule), the conversation cell one rule per ';'-separated predicate. Every cell and step string
/// is checked here, when the lists are built (rule_lists_test builds both): a bad predicate, an
/// unknown step or key name throws std::invalid_argument.
std::vector<Row> key_rows(std::span<const KeyRow> rows);

}  // namespace mavu::commands
