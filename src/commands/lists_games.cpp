/*
 * Lets a spoken utterance edit a scratch list, play games of chance or pick between options, with
 * rules that match phrases and handlers that act on them. List handlers cut filler phrases out of
 * the utterance and use what remains as the item, so the text they leave is what later rules read.
 * ListsState carries the list, its copies and the current rock-paper-scissors choice from one
 * utterance to the next. For each utterance new_utterance has to come first, then choices, then
 * the outcome groups, because the flag it clears tells a game's opening words from a move. Number
 * ranges are held as decimal strings, with integer arithmetic used when both ends fit 64 bits.
 */
#include "commands/lists_games.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>

#include "base/words.h"
#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// Longer phrases after the shorter ones they contain ("list" before "in the list") are part of
// the behaviour: "is milk in the list" keeps "in the " after "list" has gone.
constexpr std::array k_list_fillers = {"add to the list"sv, "add to list"sv, "add"sv,
                                       "to the list"sv,     "to list"sv,     "list"sv,
                                       "already"sv,         "in a list"sv,   "in the list"sv,
                                       "in list"sv,         "does"sv,        "ok change name"sv,
                                       "ok change"sv,       "change name"sv, "change"sv};
constexpr std::array k_removal_fillers = {"remove"sv, "from list"sv, "from the list"sv,
                                          "from a list"sv, "delete"sv};
// Matched against whole words, one occurrence per entry, so a filler spoken twice stays once among
// the options. Entries must be lower case because choice_options lowers the utterance first.
constexpr std::array k_choice_fillers = {
    "mavu"sv, "make"sv,   "choice"sv, "choose"sv, "between"sv, "please"sv, "and"sv, "a"sv,
    "what"sv, "should"sv, "i"sv,      "we"sv,     "watch"sv,   "of"sv,     "or"sv,  "vs"sv};
// The draw in choices uses below(3) and outcome spells out the winning pairs, so a change to these
// words has to be made there too.
constexpr std::array k_rps = {"rock"sv, "paper"sv, "scissors"sv};

constexpr const char* k_games_shown =
    "I have Spin a coin, Roll a dice, Random number, Random word, Random letter and Rock Paper "
    "Scissors";
constexpr const char* k_games_list =
    "I have Spin a coin, roll a dice, random number, random word, random letter and rock paper "
    "scissors";

// Filler removal rewrites the utterance in place: later rules, the unguarded outcomes among
// them, see what is left.
std::string& strip(Turn& t, std::span<const std::string_view> fillers) {
    // The result refers to the utterance itself, not to a copy. A caller that keeps the reference
    // sees any later rewrite, and the fillers are gone even if the command then fails.
    remove_fillers(t.said(), fillers);
    if (t.wake()) remove_fillers(t.said(), {"Mavu"sv});
    return t.said();
}

// Single quotes are the default; double quotes are used only when the item has a single quote and
// no double one. With both kinds present, single quotes enclose it and the inner ones get a
// backslash. So it's becomes "it's", while it's "x" becomes 'it\'s "x"'. A backslash in the item
// is doubled.
std::string quoted(const std::string& item) {
    const bool single = item.find('\'') != std::string::npos;
    const bool dbl = item.find('"') != std::string::npos;
    const char quote = single && !dbl ? '"' : '\'';
    std::string out(1, quote);
    for (char c : item) {
        if (c == '\\' || c == quote) out += '\\';
        out += c;
    }
    return out + quote;
}

std::string random_letter(Turn& t) {
    return std::string(1, static_cast<char>('a' + t.io().os.random->below(26)));
}

using Rows = std::vector<Row>;

// Nothing checks for an equal entry, so adding the same item twice stores it twice.
void add_item(ListsState& s, Turn& t) {
    const std::string item = strip(t, k_list_fillers);
    s.list.push_back(item);
    t.reply("I added" + item + "to the list, Already in the list.. ." + list_text(s.list));
}

void is_in_list(ListsState& s, Turn& t) {
    const std::string& item = strip(t, k_list_fillers);
    // The whole remaining text must equal an entry exactly; case and any blanks left by the
    // fillers count.
    const bool found = std::find(s.list.begin(), s.list.end(), item) != s.list.end();
    t.reply(found ? "You already added it" : "No, you haven't added it");
}

// An item that is not there fails the command: nothing is said and the list stays.
void remove_item(ListsState& s, Turn& t) {
    const std::string& item = strip(t, k_removal_fillers);
    // Only the first equal entry goes; a duplicate further on stays in the list.
    const auto it = std::find(s.list.begin(), s.list.end(), item);
    if (it == s.list.end()) throw std::runtime_error("list.remove(x): x not in list");
    s.list.erase(it);
    t.say(list_text(s.list));
}

// Before any copy there is nothing to merge: the list is kept as it is rather than replaced by
// nothing, and read out.
void merge(ListsState& s, Turn& t) {
    // The copy command sets both copies together, so they are either both present or both absent.
    // The result is built from the copies alone: after copying [milk] and then adding eggs, a
    // merge gives [milk, milk]. The copies are left as they were, so merging again gives the same
    // list.
    if (s.list2 && s.list3) {
        std::vector<std::string> merged = *s.list2;
        merged.insert(merged.end(), s.list3->begin(), s.list3->end());
        s.list = std::move(merged);
    }
    t.say(list_text(s.list));
}

void games(Turn& t, const std::string& reply) {
    t.show(k_games_shown);
    t.reply(reply);
}

void random_number(Turn& t) {
    // The range is read before anything is said, so an utterance with a single number or two equal
    // ones throws without a partial answer. "Between 1 and 10" draws from 1 to 9, as the upper end
    // is excluded.
    const auto n = draw_in(*t.io().os.random, random_number_range(t.said()));
    t.reply("I choose" + n);
    t.show(n);
}

void random_word(Turn& t) {
    // below(7) gives 0 to 6, hence 3 to 9 letters. Each is drawn independently, so letters can
    // repeat, and they are joined with spaces, as in "k a t".
    const int length = 3 + t.io().os.random->below(7);
    std::string word;
    for (int i = 0; i < length; ++i) {
        const auto letter = random_letter(t);
        t.show(letter);
        if (!word.empty()) word += ' ';
        word += letter;
    }
    t.show("It's --  " + word);
    t.reply("It's " + word);
}

void choose(Turn& t) {
    // Works on its own lowered copy, so unlike the list commands it leaves the utterance
    // unchanged. Each remaining word is an option by itself: "choose between tea and coffee" gives
    // tea and coffee.
    const auto options = choice_options(t.said());
    // Checked here so that an utterance made only of fillers fails with its own message instead of
    // reaching draw_below with zero.
    if (options.empty()) throw std::runtime_error("no option left to choose from");
    const auto& option = options[draw_below(*t.io().os.random, options.size())];
    t.show("I choose " + option);
    t.reply("I choose " + option);
}

// The cell texts for the user's word against the assistant's choice: draw, lost, won.
std::string_view outcome(std::string_view user, std::string_view mine) {
    // Ties are settled first, so every pair missing from the winning list below is a loss: rock
    // against scissors wins, rock against paper loses.
    if (user == mine) return "It's a draw, I choosed";
    const bool user_wins = (user == "rock" && mine == "scissors") ||
                           (user == "paper" && mine == "rock") ||
                           (user == "scissors" && mine == "paper");
    return user_wins ? "You won, I choosed" : "You lost, I choosed";
}

// One unguarded rule per choice of the assistant; with the choice in the predicate only the
// rule of the current game can hold, and none before the first game.
// In wake mode the outcome also opens a conversation, though it does not handle the utterance.
void add_outcomes(Rows& rows, ListsState& s, std::string_view user) {
    for (auto mine : k_rps) {
        // The opening phrase "rock paper scissors" contains all three user words, so without the
        // flag it would be scored at once as a move. The lambda reads s when the rule is tested,
        // not when the row is built, so a game started earlier in the same utterance is seen.
        const auto game = [&s, mine] { return s.rps && *s.rps == mine && !s.game_started_now; };
        Row row;
        row.wake = with_wake_word(when(game) && has(user));
        row.conversation = {when(game) && has(user)};
        // Dereferencing s.rps relies on the predicate having found it set. The choice is not
        // cleared afterwards, so a later utterance with one of the words is scored against the
        // same choice until a new game replaces it. The captured user is a view and needs text
        // that outlives the row, which the literals passed in provide.
        row.act = [&s, user](Turn& t) {
            t.say(std::string(outcome(user, *s.rps)) + *s.rps);
            t.open_conversation();
        };
        row.examples = {"Mavu I choose " + std::string(user), std::string(user) + " of course"};
        row.after = After::KeepMode;
        row.guard = Guard::Unguarded;
        rows.push_back(std::move(row));
    }
}

}  // namespace

void new_utterance(ListsState& s) {
    // Left set, the flag would keep the outcome rules off for later utterances; cleared between
    // choices and the outcomes, it would let the opening phrase count as a move.
    s.game_started_now = false;
}

std::string list_text(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += quoted(items[i]);
    }
    return out + "]";
}

namespace {

// Whole numbers of any length as decimal digits without leading zeros ("0" for zero): spoken
// numbers have no size limit.
std::string canonical(std::string_view digits) {
    // "007" becomes "7"; "000" and empty text both become "0". The comparison below depends on
    // this form.
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

// A shorter number is smaller, and equal lengths compare digit by digit as text. This puts 9
// before 10, where plain text order would not, but it holds only without leading zeros.
bool less(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// a - b for a >= b.
std::string minus(const std::string& a, const std::string& b) {
    // Column subtraction from the right. For 100 - 1 the last two columns go negative, become 9
    // and borrow, and the first falls to 0, giving "099" and then "99". With a below b the final
    // borrow would be lost, hence the precondition.
    std::string out(a.size(), '0');
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int d = a[a.size() - 1 - i] - '0' - borrow;
        if (i < b.size()) d -= b[b.size() - 1 - i] - '0';
        borrow = d < 0;
        out[out.size() - 1 - i] = static_cast<char>('0' + (d + 10 * borrow));
    }
    return canonical(out);
}

std::string plus(const std::string& a, const std::string& b) {
    std::string out;
    int carry = 0;
    // A leftover carry keeps the loop going past the longer number: 95 + 7 writes 2, then 0, then
    // the carried 1, giving "102".
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int d = carry;
        if (i < a.size()) d += a[a.size() - 1 - i] - '0';
        if (i < b.size()) d += b[b.size() - 1 - i] - '0';
        carry = d / 10;
        out.insert(out.begin(), static_cast<char>('0' + d % 10));
    }
    return canonical(out);
}

// Empty when the number is above the 64-bit maximum, or when parsing stops before the end of the
// text. That sends draw_in to the string arithmetic.
std::optional<std::uint64_t> small(const std::string& n) {
    std::uint64_t value = 0;
    const auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
    if (ec != std::errc() || p != n.data() + n.size()) return std::nullopt;
    return value;
}

// A uniform draw among 0 .. n-1 for n past 64 bits: as many digits as n has, drawn nine at a
// time (the leading group shorter), and drawn again when not below n; at least one draw in ten
// is kept.
std::string draw_below(platform::Random& random, const std::string& n) {
    constexpr std::size_t k_group = 9;
    // A 20-digit n gives groups of 2, 9 and 9 digits, an 18-digit one 9 and 9. Nine is the widest
    // group whose power of ten still fits a 32-bit int, the type below() takes. n must not be
    // empty, or the size would wrap.
    const std::size_t lead = (n.size() - 1) % k_group + 1;
    for (;;) {
        std::string digits;
        for (std::size_t width = lead; digits.size() < n.size(); width = k_group) {
            int top = 1;
            for (std::size_t i = 0; i < width; ++i) top *= 10;
            const std::string group = std::to_string(random.below(top));
            // Leading zeros are restored so that each digit keeps its place: 42 in a group of nine
            // is appended as 000000042.
            digits += std::string(width - group.size(), '0') + group;
        }
        const std::string value = canonical(digits);
        // Redrawing rather than reducing by a remainder keeps the values equally likely. n must be
        // above zero, since no value is below "0" and the loop would not end; random_number_range
        // ensures it by refusing equal ends.
        if (less(value, n)) return value;
    }
}

}  // namespace

NumberRange random_number_range(std::string_view said) {
    std::vector<std::string> numbers;
    for (const auto& w : words_of(said)) {
        // Only words made wholly of digits count, so "five", "-5" and "10," are skipped.
        if (!std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        numbers.push_back(canonical(w));
    }
    if (numbers.empty()) return {};
    if (numbers.size() == 1) throw std::runtime_error("a range needs two numbers");
    // Sorting makes the spoken order irrelevant, "between 50 and 5" giving 5 to 50, and of three
    // or more numbers only the two smallest are used.
    std::sort(numbers.begin(), numbers.end(), less);
    // Leading zeros are already gone, so "3" and "03" count as equal and are refused too. Later
    // steps rely on low being strictly below high.
    if (numbers[0] == numbers[1])
        throw std::runtime_error("empty range for randrange(" + numbers[0] + ", " + numbers[1] +
                                 ")");
    return {numbers[0], numbers[1]};
}

std::uint64_t draw_below(platform::Random& random, std::uint64_t n) {
    if (n == 0) throw std::invalid_argument("nothing to draw from");
    // below() takes an int, so a single call serves any n up to the largest int.
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return static_cast<std::uint64_t>(random.below(static_cast<int>(n)));
    // Wider ranges: 63 random bits from three draws, drawn again past the last whole multiple
    // of n so that every value stays equally likely.
    constexpr std::uint64_t span = std::uint64_t{1} << 63;
    const std::uint64_t limit = span - span % n;
    while (true) {
        // Each draw fills the low 21 bits after the earlier ones move up, and three of them make
        // 63 bits, leaving the top bit clear.
        std::uint64_t bits = 0;
        for (int i = 0; i < 3; ++i)
            bits = (bits << 21) | static_cast<std::uint64_t>(random.below(1 << 21));
        if (bits < limit) return bits % n;
    }
}

std::string draw_in(platform::Random& random, const NumberRange& range) {
    const auto low = small(range.low);
    const auto high = small(range.high);
    // Draws an offset and adds it to the low end: for 5 to 50 the offset is 0 to 44, so the result
    // is 5 to 49. Low must be below high, or the unsigned difference would wrap.
    if (low && high) return std::to_string(*low + draw_below(random, *high - *low));
    return plus(range.low, draw_below(random, minus(range.high, range.low)));
}

std::vector<std::string> choice_options(std::string_view said) {
    std::string lower(said);
    // Only A to Z are lowered; the bytes of other characters pass through unchanged, so multi-byte
    // text stays intact.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    const auto views = words_of(lower);
    // The views point into the local lowered text, so the words are copied into strings that can
    // be returned.
    std::vector<std::string> words(views.begin(), views.end());
    for (auto filler : k_choice_fillers) {
        const auto it = std::find(words.begin(), words.end(), filler);
        if (it != words.end()) words.erase(it);
    }
    return words;
}

// "What's in the list" and "how many items in the list" also contain the phrase of the membership
// question, so their rows stand before it. The count is joined directly to the list, as in
// "2['milk', 'eggs']". The rows hold s by reference, so it has to stay alive as long as they can
// run.
Run lists(ListsState& s, Mode m) {
    return family_run(
        "lists", m,
        {
            in_both_modes(has(" new list"), [](Turn& t) { strip(t, k_list_fillers); },
                          {"Mavu make a new list", "start a new list"}),
            {wake_and({"add to ", "list"}),
             {has("add to the list"), has("add to list"), has("add ") && has(" to the list"),
              has("add ") && has(" to list")},
             [&s](Turn& t) { add_item(s, t); },
             {"Mavu add to the list milk", "add eggs to the list", "add bread to list"}},
            {wake_and({"what", "list"}),
             each_has({"what's in the list", "what is in the list", "what's in list",
                       "what is in list"}),
             [&s](Turn& t) { t.say(list_text(s.list)); },
             {"Mavu what is in my list", "what's in the list"}},
            {wake_and({"how many", "list"}),
             each_has({"how many items are in the list", "how many items in the list",
                       "how many items are in list", "how many items in list",
                       "how many items in a list"}),
             [&s](Turn& t) { t.say(std::to_string(s.list.size()) + list_text(s.list)); },
             {"Mavu how many items are in my list", "how many items in the list"}},
            {wake_and({" in ", "list"}),
             each_has({" in list", " in the list", " in a list"}),
             [&s](Turn& t) { is_in_list(s, t); },
             {"Mavu is milk in the list", "is bread in the list"}},
        });
}

// The narrower game phrases, such as "which games do you have", also contain " game", so the
// general row comes after them.
Run list_editing_and_chance(ListsState& s, Mode m) {
    return family_run(
        "list editing, games and chance", m,
        {
            {wake_and({"remove", "list"}),
             each_has({"remove from list", " from list", " from a list", " from the list"}),
             [&s](Turn& t) { remove_item(s, t); },
             {"Mavu remove milk from the list", "delete milk from the list"}},
            {wake_and({"copy", "list "}),
             each_has({"copy of list ", "copy of the list ", "copy of a list "}),
             [&s](Turn& t) {
                 // Two separate copies with equal contents; later edits of the list do not reach
                 // them. A merge straight after therefore doubles the list.
                 s.list2 = s.list;
                 s.list3 = *s.list2;
                 t.reply("I made a copy of the list");
             },
             {"Mavu copy my list please", "make a copy of the list please"}},
            {wake_and({"clear", "list"}),
             each_has({"clear list", "clear the list"}),
             [&s](Turn& t) {
                 // The copies are not touched, so a merge after clearing brings the copied items
                 // back.
                 s.list.clear();
                 t.reply("[]List is empty");
             },
             {"Mavu clear my list", "clear the list"}},
            {wake_and({"merge", "list"}) || wake_and({"combine", "list"}),
             each_has({"merge lists", "combine lists"}),
             [&s](Turn& t) { merge(s, t); },
             {"Mavu merge the lists", "combine lists"}},
            {wake_and({"have", "game"}) || wake_and({" game"}),
             {has("have game")},
             [](Turn& t) {
                 games(t,
                       std::string("Yes, of course. Which game you want to play?") + k_games_list);
             },
             {"Mavu what games do you have", "have game"}},
            {{},
             {has("games") && has(" you have")},
             [](Turn& t) {
                 games(t,
                       "I have spin a coin, random number, random word, roll a dice, random "
                       "letter and rock paper scissors");
             },
             {"which games do you have"}},
            {{},
             {has(" game")},
             [](Turn& t) { games(t, std::string("Which game you want to play?") + k_games_list); },
             {"let's play a game"}},
            {wake_and({"roll", "dice"}) || wake_and({"roll", "die"}),
             {has("roll") && has("dice"), has("roll") && has("die")},
             [](Turn& t) {
                 // below(6) gives 0 to 5, so one is added for the faces 1 to 6.
                 const auto d = std::to_string(1 + t.io().os.random->below(6));
                 t.say("Okay, rolling...And it is,..." + d);
                 // What is kept for repeating is the result alone, without the words about
                 // rolling; the coin does the same.
                 t.state().repeat = "It is,..." + d;
             },
             {"Mavu roll a dice", "roll the die"}},
            {wake_and({"flip", "coin"}) || wake_and({"spin", "coin"}) ||
                 wake_and({"spin", "again"}),
             {has("spin") && has("coin"), has("spin") && has("again"), has("paint") && has("coin"),
              has("beam") && has("echoing"), has("steam") && has("coin"),
              has("beam") && has("coin")},
             [](Turn& t) {
                 const std::string h = t.io().os.random->below(2) == 0 ? "heads" : "tails";
                 t.say("Okay, spinning...And it is,..." + h);
                 t.state().repeat = "It is,..." + h;
             },
             {"Mavu flip a coin", "spin a coin", "paint coin"}},
            in_both_modes(has("random letter"),
                          [](Turn& t) {
                              // Drawn once and kept, so that the shown and the spoken letter
                              // agree.
                              const auto l = random_letter(t);
                              t.show("It's --  " + l);
                              t.reply("It's " + l);
                          },
                          {"Mavu random letter", "give me a random letter"}),
            {with_wake_word(has_any({"random number", "pick a number"})),
             {eq("choose a random number"), eq("choose random number"), eq("random number"),
              has("random number"), has("pick a number")},
             random_number,
             {"Mavu pick a number between 1 and 10", "random number",
              "pick a number between 5 and 50"}},
            in_both_modes(has("random word"), random_word,
                          {"Mavu random word", "tell me a random word"}),
        });
}

Run choices(ListsState& s, Mode m) {
    return family_run(
        "choose between, rock paper scissors", m,
        {
            {wake_and({"choose between"}) || wake_and({"make", "choice"}),
             {has("choose between"), has("make") && has("choice")},
             choose,
             {"Mavu choose between tea and coffee", "choose between tea and coffee",
              "make a choice between cats and dogs"}},
            in_both_modes(has("rock paper scissors"),
                          [&s](Turn& t) {
                              // Stored before the announcement below, which reads it back; a new
                              // game overwrites the previous choice.
                              s.rps = std::string(
                                  k_rps[static_cast<std::size_t>(t.io().os.random->below(3))]);
                              // Holds off the outcome rules for the rest of this utterance; the
                              // next call of new_utterance lets moves count again.
                              s.game_started_now = true;
                              t.say("Ready?Game starts in...321I choose" + *s.rps);
                          },
                          {"Mavu rock paper scissors", "let's play rock paper scissors"}),
        });
}

// Six rows, three for each word. An utterance naming both rock and paper satisfies one row of each
// set.
Run rock_and_paper_outcomes(ListsState& s, Mode m) {
    Rows run;
    add_outcomes(run, s, "rock");
    add_outcomes(run, s, "paper");
    return family_run("rock and paper outcomes", m, std::move(run));
}

// A run of its own, so the caller can rewrite the utterance between the other outcomes and these.
Run scissors_outcomes(ListsState& s, Mode m) {
    Rows run;
    add_outcomes(run, s, "scissors");
    return family_run("scissors outcomes", m, std::move(run));
}

}  // namespace mavu::commands
