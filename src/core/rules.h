#pragma once
// The rule engine. A rule is a predicate over the utterance plus a handler. A rule group is a
// chain: only its first rule whose predicate holds is considered. A rule list is groups and
// statements in order; the list's order is the precedence between commands.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mavu {

class Turn;

enum class Mode { Wake, Conversation };

/// A predicate of the rule notation. Built with has(), eq(), starts(), when() and combined with
/// && and || (&& binds tighter, as in the notation). Comparison is case-sensitive.
class Pred {
  public:
    bool holds(std::string_view said) const;
    /// Appends the texts of its has, eq and starts parts (for the recogniser's phrase list).
    void collect_texts(std::vector<std::string>& texts) const;

    friend Pred operator&&(Pred a, Pred b);
    friend Pred operator||(Pred a, Pred b);

  private:
    enum class Kind { Has, Eq, Starts, When, And, Or };
    Pred(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    static Pred join(Kind kind, Pred a, Pred b);

    Kind m_kind;
    std::string m_text;
    std::function<bool()> m_condition;
    std::vector<Pred> m_parts;

    friend Pred has(std::string text);
    friend Pred eq(std::string text);
    friend Pred starts(std::string text);
    friend Pred when(std::function<bool()> condition);
};

/// The utterance contains the text anywhere.
Pred has(std::string text);
/// The utterance is exactly the text.
Pred eq(std::string text);
/// The utterance begins with the text.
Pred starts(std::string text);
/// A condition on other state ("a game is in progress").
Pred when(std::function<bool()> condition);

using Handler = std::function<void(Turn&)>;

/// Guarded rules act only while the utterance is unhandled, and count as handling it.
/// Unguarded rules act whenever their predicate holds and never count.
enum class Guard { Guarded, Unguarded };
/// What a guarded wake-mode rule does to the wake counter once its handler has returned.
enum class After { EnterConversation, KeepMode };

struct Rule {
    Pred pred;
    Handler act;
    Guard guard = Guard::Guarded;
    After after = After::EnterConversation;
};

/// Consecutive rules of one family inside a group.
using Run = std::vector<Rule>;

/// A guarded rule.
Rule rule(Pred pred, Handler act, After after = After::EnterConversation);
/// An unguarded rule.
Rule unguarded(Pred pred, Handler act);

/// A statement runs for every utterance, handled or not, and may rewrite it.
using Statement = std::function<void(std::string& said)>;

struct Group {
    std::string name;
    std::vector<Rule> rules;
};

class RuleList {
  public:
    explicit RuleList(Mode mode) : m_mode(mode) {}

    /// Appends a group made of the runs, in order.
    void add_group(std::string name, std::initializer_list<Run> runs);
    void add_statement(Statement statement);

    /// Evaluates the list on the turn's utterance. Exceptions from handlers propagate: the rest
    /// of the list is skipped.
    void run(Turn& turn) const;

    Mode mode() const { return m_mode; }
    /// Appends the texts of every rule's predicate, in list order.
    void collect_texts(std::vector<std::string>& texts) const;
    std::size_t group_count() const;
    std::size_t rule_count() const;

  private:
    Mode m_mode;
    std::vector<std::variant<Group, Statement>> m_items;
};

}  // namespace mavu
