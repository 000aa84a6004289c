#include "core/rules.h"

#include <stdexcept>

#include "core/turn.h"

namespace mavu {

Pred has(std::string_view text) {
    return Pred(Pred::Kind::Has, text);
}
Pred eq(std::string_view text) {
    return Pred(Pred::Kind::Eq, text);
}
Pred starts(std::string_view text) {
    return Pred(Pred::Kind::Starts, text);
}
Pred when(std::function<bool()> condition) {
    Pred p(Pred::Kind::When, {});
    p.m_condition = std::move(condition);
    return p;
}

Pred with_wake_word(Pred pred) {
    return has("Mavu") && std::move(pred);
}

Pred has_any(std::span<const std::string_view> texts) {
    if (texts.empty()) throw std::invalid_argument("has_any needs at least one text");
    Pred any = has(texts.front());
    for (const auto text : texts.subspan(1)) any = std::move(any) || has(text);
    return any;
}

Pred wake_and(std::initializer_list<std::string_view> texts) {
    Pred p = has("Mavu");
    for (const auto text : texts) p = std::move(p) && has(text);
    return p;
}

std::vector<Pred> each_has(std::initializer_list<std::string_view> texts) {
    return each_has(std::span<const std::string_view>(texts.begin(), texts.size()));
}

std::vector<Pred> each_has(std::span<const std::string_view> texts) {
    std::vector<Pred> preds;
    preds.reserve(texts.size());
    for (const auto text : texts) preds.push_back(has(text));
    return preds;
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

void Pred::collect_texts(std::vector<std::string>& out) const {
    switch (m_kind) {
        case Kind::Has:
        case Kind::Eq:
        case Kind::Starts:
            out.push_back(m_text);
            return;
        case Kind::When:
            return;
        case Kind::And:
        case Kind::Or:
            for (const auto& p : m_parts) p.collect_texts(out);
            return;
    }
}

Rule rule(Pred pred, Handler act, After after) {
    return Rule{std::move(pred), std::move(act), Guard::Guarded, after, {}};
}

Rule unguarded(Pred pred, Handler act) {
    return Rule{std::move(pred), std::move(act), Guard::Unguarded, After::KeepMode, {}};
}

Run family_run(std::string_view family, Mode mode, std::vector<Row> rows) {
    std::vector<Rule> rules;
    for (auto& row : rows) {
        if (mode == Mode::Wake) {
            if (row.wake)
                rules.push_back(Rule{std::move(*row.wake), row.act, row.guard, row.after, {}});
            continue;
        }
        for (auto& pred : row.conversation)
            rules.push_back(Rule{std::move(pred), row.act, row.guard, row.after, {}});
    }
    return Run(family, std::move(rules));
}

Run pending(std::string_view family) {
    return Run(family, {});
}

void RuleList::add_group(std::string name, std::initializer_list<Run> runs) {
    Group g{std::move(name), {}, {}};
    for (const auto& run : runs) {
        g.families.push_back(run.family);
        for (const auto& r : run.rules) {
            g.rules.push_back(r);
            g.rules.back().family = run.family;
        }
    }
    m_items.emplace_back(std::move(g));
}

void RuleList::add_statement(std::string name, Statement statement) {
    m_items.emplace_back(NamedStatement{std::move(name), std::move(statement)});
}

namespace {

std::string_view kind_text(Guard guard) {
    return guard == Guard::Guarded ? "guarded" : "unguarded";
}

}  // namespace

void RuleList::run(Turn& turn) const {
    auto& st = turn.state();
    platform::RuleReport* report = turn.io().os.rules;
    for (const auto& item : m_items) {
        if (const auto* statement = std::get_if<NamedStatement>(&item)) {
            statement->statement(st.said);
            continue;
        }
        const auto& group = std::get<Group>(item);
        for (const Rule& r : group.rules) {
            if (!r.pred.holds(st.said)) continue;
            // The first holding rule ends the group's chain, whether or not it may act.
            if (r.guard == Guard::Unguarded) {
                if (report) report->rule_acted(group.name, r.family, kind_text(r.guard));
                r.act(turn);
            } else if (st.c == 0) {
                st.c += 1;
                if (report) report->rule_acted(group.name, r.family, kind_text(r.guard));
                r.act(turn);
                if (m_mode == Mode::Wake && r.after == After::EnterConversation) st.w += 1;
            }
            break;
        }
    }
}

std::vector<RuleHit> RuleList::match(std::string said) const {
    std::vector<RuleHit> hits;
    bool handled = false;
    for (const auto& item : m_items) {
        if (const auto* statement = std::get_if<NamedStatement>(&item)) {
            statement->statement(said);
            continue;
        }
        const auto& group = std::get<Group>(item);
        for (const Rule& r : group.rules) {
            if (!r.pred.holds(said)) continue;
            if (r.guard == Guard::Unguarded || !handled)
                hits.push_back(RuleHit{group.name, r.family, r.guard});
            if (r.guard == Guard::Guarded) handled = true;
            break;
        }
    }
    return hits;
}

std::string RuleList::layout() const {
    std::string out;
    for (const auto& item : m_items) {
        if (const auto* statement = std::get_if<NamedStatement>(&item)) {
            out += "-: " + statement->name + "\n";
            continue;
        }
        const auto& group = std::get<Group>(item);
        out += group.name + ":";
        const char* sep = " ";
        for (const auto& family : group.families) {
            out += sep + family;
            sep = ", ";
        }
        out += "\n";
    }
    return out;
}

std::vector<std::string> RuleList::predicate_texts() const {
    std::vector<std::string> texts;
    for (const auto& item : m_items)
        if (const auto* g = std::get_if<Group>(&item))
            for (const auto& r : g->rules) r.pred.collect_texts(texts);
    return texts;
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
