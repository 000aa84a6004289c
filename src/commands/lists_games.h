#pragma once
// The scratch list with its two copies, the games on offer, dice, coin, random letter, number
// and word, choosing between spoken options, and rock-paper-scissors.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rules.h"
#include "platform/random.h"

namespace mavu::commands {

/// Lives for the whole run of the listening thread, across conversations.
struct ListsState {
    std::vector<std::string> list;
    /// Both made by the copy command; absent until the first copy.
    std::optional<std::vector<std::string>> list2, list3;
    /// The assistant's choice in the current rock-paper-scissors game; unset before the first.
    std::optional<std::string> rps;
    /// The current utterance started a game: it is no move of that game (it says "scissors").
    bool game_started_now = false;
};

/// The statement before the list group: a new utterance has started no game yet.
void new_utterance(ListsState& s);

/// "['milk', 'eggs']": each item between single quotes, or double quotes when it holds a single
/// quote; "[]" for the empty list.
std::string list_text(const std::vector<std::string>& items);

/// The range of a random number: the two smallest numbers spoken as words of digits, the
/// second left out; 1 to 99 with none. Numbers have no size limit: each is its decimal digits
/// without leading zeros. Throws std::runtime_error for exactly one number or two equal
/// smallest numbers.
struct NumberRange {
    std::string low = "1";
    std::string high = "100";  ///< not included
};
NumberRange random_number_range(std::string_view said);

/// A uniform draw among 0 .. n-1 (n at least 1) from the platform's random source.
std::uint64_t draw_below(platform::Random& random, std::uint64_t n);

/// A uniform draw from the range, as decimal digits; ranges within 64 bits draw through
/// draw_below, wider ones digit group by digit group.
std::string draw_in(platform::Random& random, const NumberRange& range);

/// The words left to choose from once the choice fillers are removed: the utterance in lower
/// case, split at white space, the first occurrence of each filler taken out in order.
std::vector<std::string> choice_options(std::string_view said);

/// The list group: new list, add, what is in, how many, is it in.
Run lists(ListsState& s, Mode mode);
/// Remove, copy, clear, merge; games; dice; coin; random letter; number; word.
Run list_editing_and_chance(ListsState& s, Mode mode);
/// Choose between (and, in a conversation, make a choice); the rock-paper-scissors start.
Run choices(ListsState& s, Mode mode);
/// The unguarded outcomes for the user's rock and paper.
Run rock_and_paper_outcomes(ListsState& s, Mode mode);
/// The unguarded outcomes for the user's scissors (after the scissors rewrite).
Run scissors_outcomes(ListsState& s, Mode mode);

}  // namespace mavu::commands
