#pragma once
// The rule engine. A rule is a predicate over the utterance plus a handler. A rule group is a
// chain: only its first rule whose predicate holds is considered. A rule list is groups and
// statements in order; the list's order is the precedence between commands.
//
// A command family is written as a table of rows (see docs/adding-a-family.md): each row is one
// action, reached in wake mode by one predicate and in a conversation by a run of predicates.
// family_run() makes either mode's run from the same rows.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/text_index.h"

namespace mavu {

class Turn;

enum class Mode { Wake, Conversation };

/// A predicate of the rule notation. Built with has(), eq(), starts(), when() and combined with
/// && and || (&& binds tighter, as in the notation). Comparison is case-sensitive.
class Pred {
  public:
    bool holds(std::string_view said) const;
    /// The same, answering "contains" questions for texts of the index from its hits.
    bool holds(std::string_view said, const TextHits& hits) const;
    /// Puts the predicate's texts into the index and remembers their ids, for holds() with the
    /// index's hits and for requirement().
    void index_texts(TextIndex& index);
    /// Texts of the index of which the utterance must contain at least one for the predicate
    /// to hold (after index_texts()); false when there are none, as for when(). shared_by
    /// gives, by text id, how many rules look for the text: of an "and", the part whose texts
    /// the fewest rules share is taken, so that a text every rule has (the wake word) does not
    /// make every rule worth evaluating. Without it, the part with the fewest texts.
    bool requirement(std::vector<std::size_t>& ids,
                     std::span<const std::uint32_t> shared_by = {}) const;
    /// Appends the index ids of the texts the predicate looks for (after index_texts()).
    void collect_ids(std::vector<std::size_t>& out) const;
    /// Appends the texts this predicate looks for (has, eq and starts), in order.
    void collect_texts(std::vector<std::string>& out) const;

    friend Pred operator&&(Pred a, Pred b);
    friend Pred operator||(Pred a, Pred b);

  private:
    enum class Kind { Has, Eq, Starts, When, And, Or };
    Pred(Kind kind, std::string_view text) : m_kind(kind), m_text(text) {}
    static Pred join(Kind kind, Pred a, Pred b);

    Kind m_kind;
    std::string m_text;
    std::int32_t m_id = -1;  // m_text's id in its list's text index; -1: not indexed
    std::function<bool()> m_condition;
    std::vector<Pred> m_parts;

    friend Pred has(std::string_view text);
    friend Pred eq(std::string_view text);
    friend Pred starts(std::string_view text);
    friend Pred when(std::function<bool()> condition);
};

/// The utterance contains the text anywhere.
Pred has(std::string_view text);
/// The utterance is exactly the text.
Pred eq(std::string_view text);
/// The utterance begins with the text.
Pred starts(std::string_view text);
/// A condition on other state ("a game is in progress").
Pred when(std::function<bool()> condition);

/// "Mavu" and the predicate: the usual shape of a wake-mode predicate.
Pred with_wake_word(Pred pred);
/// Any of the texts contained: has(a) || has(b) || ... (texts must not be empty).
Pred has_any(std::span<const std::string_view> texts);
Pred has_any(std::initializer_list<std::string_view> texts);
/// "Mavu" and every one of the texts, anywhere in the utterance, in any order.
Pred wake_and(std::initializer_list<std::string_view> texts);
/// One has() per text, in order: a conversation column of consecutive rules.
std::vector<Pred> each_has(std::span<const std::string_view> texts);
std::vector<Pred> each_has(std::initializer_list<std::string_view> texts);

using Handler = std::function<void(Turn&)>;

/// Guarded rules act only while the utterance is unhandled, and count as handling it.
/// Unguarded rules act whenever their predicate holds and never count.
enum class Guard { Guarded, Unguarded };
/// Whether a guarded wake-mode rule opens a conversation once its handler has returned.
enum class After { EnterConversation, KeepMode };

/// Utterances a user would say to reach one row. An example that begins with the wake word
/// "Mavu" is said in wake mode, any other in a conversation.
using Examples = std::vector<std::string>;

/// The mode in which an example is said.
Mode example_mode(std::string_view example);

struct Rule {
    Pred pred;
    Handler act;
    Guard guard = Guard::Guarded;
    After after = After::EnterConversation;
    /// The family the rule belongs to; set from its run when the run joins a group.
    std::string family;
    /// The rule's row in the family's table (from 0), and that row's examples; rules of one row
    /// share them.
    std::size_t row = 0;
    std::shared_ptr<const Examples> examples;
};

/// Consecutive rules of one family inside a group.
struct Run {
    Run() = default;
    /// An unnamed run (tests).
    Run(std::initializer_list<Rule> rules) : rules(rules) {}
    Run(std::string_view family, std::vector<Rule> rules)
        : family(family), rules(std::move(rules)) {}

    std::string family;
    std::vector<Rule> rules;
};

/// A guarded rule.
Rule rule(Pred pred, Handler act, After after = After::EnterConversation);
/// An unguarded rule.
Rule unguarded(Pred pred, Handler act);

/// One action of a family's table and the predicates that reach it in each mode.
struct Row {
    /// The wake-mode rule's predicate; none: the row has no wake-mode rule.
    std::optional<Pred> wake;
    /// One conversation-mode rule per predicate, consecutive, in order; empty: none.
    std::vector<Pred> conversation;
    /// The action; Turn::wake() tells the mode where replies or fillers differ.
    Handler act;
    /// Two or three utterances that reach this row; the precedence test says each of them.
    Examples examples;
    /// In wake mode: whether the handled utterance opens a conversation.
    After after = After::EnterConversation;
    Guard guard = Guard::Guarded;
};

/// The usual row: in wake mode the wake word and the predicate, in a conversation the predicate
/// alone, as one rule.
Row in_both_modes(Pred pred, Handler act, Examples examples);

/// In wake mode the wake word and any of the phrases, as one rule; in a conversation one rule
/// per phrase, in order.
Row each_phrase(std::initializer_list<std::string_view> phrases, Handler act, Examples examples);

/// The family's run in one mode, made from its rows in order: in wake mode one rule for each
/// row with a wake predicate; in a conversation one rule for each conversation predicate.
Run family_run(std::string_view family, Mode mode, std::vector<Row> rows);

/// A family whose rules are still to be written: an empty run that keeps its name and place.
Run pending(std::string_view family);

/// A statement runs for every utterance, handled or not, and may rewrite it.
using Statement = std::function<void(std::string& said)>;

struct Group {
    std::string name;
    /// The number of the group's first rule in its list.
    std::size_t first = 0;
    std::vector<Rule> rules;
    /// The families of the group's runs, in order, empty (pending) ones included.
    std::vector<std::string> families;
};

/// A rule that would act on an utterance.
struct RuleHit {
    std::string group;
    std::string family;
    Guard guard;
    /// The rule's row in its family's table.
    std::size_t row = 0;
};

/// One row of a family as a list holds it, with the row's examples as said in the list's mode.
struct ListedRow {
    std::string group;
    std::string family;
    std::size_t row = 0;
    std::vector<std::string> examples;
    Guard guard = Guard::Guarded;
};

class RuleList {
  public:
    explicit RuleList(Mode mode) : m_mode(mode) {}

    /// Appends a group made of the runs, in order.
    void add_group(std::string name, std::initializer_list<Run> runs);
    void add_group(std::string name, std::vector<Run> runs);
    void add_statement(std::string name, Statement statement);

    /// Evaluates the list on the turn's utterance, reporting each rule that acts to the
    /// platform's rule report, if any. Exceptions from handlers propagate: the rest of the list
    /// is skipped.
    void run(Turn& turn) const;

    /// The rules that would act on the utterance, in order, without running any handler: the
    /// guarded rule that would handle it and every unguarded rule that would fire. Statements
    /// rewrite the text as in run(); handlers' own rewrites are not seen.
    std::vector<RuleHit> match(std::string said) const;

    /// One line per item: "W8: unit conversion, date and time, whereabouts" for a group (pending
    /// families included), "-: scissors rewrite" for a statement.
    std::string layout() const;

    /// The rows that have rules in this list, in list order.
    std::vector<ListedRow> rows() const;

    /// Every text the list's predicates look for, in list order (repeats included).
    std::vector<std::string> predicate_texts() const;
    /// The texts of which the utterance must contain one for the rule (numbered from 0 in list
    /// order) to be evaluated, in the order they were first added; empty when it is evaluated
    /// for every utterance.
    std::vector<std::string> trigger_texts(std::size_t rule) const;

    /// The number of distinct texts the list scans for, and the bytes of its scanning table.
    std::pair<std::size_t, std::size_t> index_size() const {
        const auto& index = compiled().index;
        return {index.text_count(), index.table_bytes()};
    }

    Mode mode() const { return m_mode; }
    std::size_t group_count() const;
    std::size_t rule_count() const;

  private:
    struct NamedStatement {
        std::string name;
        Statement statement;
    };

    // Every text the predicates look for is found by one scan of the utterance (again after a
    // statement or a handler, which may rewrite it); a rule is evaluated only when the scan
    // found one of the texts it needs, so an utterance costs about one scan and a bit test per
    // rule. Built on first use after the last change to the list; copies share it.
    struct Compiled {
        TextIndex index;
        std::vector<std::vector<std::uint32_t>> rules_needing;  // by text id
        std::vector<std::uint64_t> always;                      // rules needing no text
        /// Scans the utterance; candidates gets a bit for each rule worth evaluating.
        void scan(std::string_view said, TextHits& hits,
                  std::vector<std::uint64_t>& candidates) const;
    };
    struct Lazy {
        std::once_flag once;
        std::shared_ptr<const Compiled> compiled;
    };
    const Compiled& compiled() const;
    /// By text id, how many rules look for the text.
    std::vector<std::uint32_t> rules_sharing() const;

    enum class Visited { Unchanged, MayHaveRewritten };
    using RuleVisitor = std::function<Visited(const Group&, const Rule&)>;
    /// Evaluates the list on the utterance as run() and match() both do: statements rewrite it,
    /// and in each group the first rule whose predicate holds goes to visit, which decides what
    /// to do with it. A rule that ran a handler makes the utterance be scanned again.
    void walk(std::string& said, const RuleVisitor& visit) const;

    Mode m_mode;
    std::vector<std::variant<Group, NamedStatement>> m_items;
    std::size_t m_rules = 0;
    TextIndex m_texts;  // ids given while the list is built
    std::shared_ptr<Lazy> m_lazy = std::make_shared<Lazy>();
};

}  // namespace mavu
