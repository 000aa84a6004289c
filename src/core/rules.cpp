#include "core/rules.h"

#include "core/turn.h"

namespace mavu {

Pred has(std::string text) {
    return Pred(Pred::Kind::Has, std::move(text));
}
Pred eq(std::string text) {
    return Pred(Pred::Kind::Eq, std::move(text));
}
Pred starts(std::string text) {
    return Pred(Pred::Kind::Starts, std::move(text));
}
Pred when(std::function<bool()> condition) {
    Pred p(Pred::Kind::When, {});
    p.m_condition = std::move(condition);
    return p;
}

Pred Pred::join(Kind kind, Pred a, Pred b) {
    Pred p(kind, {});
    // Flatten chains of the same operator so a long "or" is one flat loop.
    for (Pred* side : {&a, &b}) {
        if (side->m_kind == kind) {
            for (auto& part : side->m_parts) p.m_parts.push_back(std::move(part));
        } else {
            p.m_parts.push_back(std::move(*side));
        }
    }
    return p;
}

Pred operator&&(Pred a, Pred b) {
    return Pred::join(Pred::Kind::And, std::move(a), std::move(b));
}
Pred operator||(Pred a, Pred b) {
    return Pred::join(Pred::Kind::Or, std::move(a), std::move(b));
}

bool Pred::holds(std::string_view said) const {
    switch (m_kind) {
        case Kind::Has:
            return said.find(m_text) != std::string_view::npos;
        case Kind::Eq:
            return said == m_text;
        case Kind::Starts:
            return said.starts_with(m_text);
        case Kind::When:
            return m_condition();
        case Kind::And:
            for (const auto& p : m_parts)
                if (!p.holds(said)) return false;
            return true;
        case Kind::Or:
            for (const auto& p : m_parts)
                if (p.holds(said)) return true;
            return false;
    }
    return false;
}

void Pred::collect_texts(std::vector<std::string>& texts) const {
    if (m_kind == Kind::Has || m_kind == Kind::Eq || m_kind == Kind::Starts)
        texts.push_back(m_text);
    for (const auto& p : m_parts) p.collect_texts(texts);
}

Rule rule(Pred pred, Handler act, After after) {
    return Rule{std::move(pred), std::move(act), Guard::Guarded, after};
}

Rule unguarded(Pred pred, Handler act) {
    return Rule{std::move(pred), std::move(act), Guard::Unguarded, After::KeepMode};
}

void RuleList::add_group(std::string name, std::initializer_list<Run> runs) {
    Group g{std::move(name), {}};
    for (const auto& r : runs) g.rules.insert(g.rules.end(), r.begin(), r.end());
    m_items.emplace_back(std::move(g));
}

void RuleList::add_statement(Statement statement) {
    m_items.emplace_back(std::move(statement));
}

void RuleList::run(Turn& turn) const {
    auto& st = turn.state();
    for (const auto& item : m_items) {
        if (const auto* statement = std::get_if<Statement>(&item)) {
            (*statement)(st.said);
            continue;
        }
        for (const Rule& r : std::get<Group>(item).rules) {
            if (!r.pred.holds(st.said)) continue;
            // The first holding rule ends the group's chain, whether or not it may act.
            if (r.guard == Guard::Unguarded) {
                r.act(turn);
            } else if (st.c == 0) {
                st.c += 1;
                r.act(turn);
                if (m_mode == Mode::Wake && r.after == After::EnterConversation) st.w += 1;
            }
            break;
        }
    }
}

void RuleList::collect_texts(std::vector<std::string>& texts) const {
    for (const auto& item : m_items)
        if (const auto* g = std::get_if<Group>(&item))
            for (const auto& r : g->rules) r.pred.collect_texts(texts);
}

std::size_t RuleList::group_count() const {
    std::size_t n = 0;
    for (const auto& item : m_items) n += std::holds_alternative<Group>(item);
    return n;
}

std::size_t RuleList::rule_count() const {
    std::size_t n = 0;
    for (const auto& item : m_items)
        if (const auto* g = std::get_if<Group>(&item)) n += g->rules.size();
    return n;
}

}  // namespace mavu
