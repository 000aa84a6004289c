/*
 * Builds predicates and rule tables, then evaluates a rule list against an utterance without
 * testing every rule. While a list is being built, add_group() numbers the rules through the whole
 * list and gives their texts ids in one index. The first evaluation turns these into a map from
 * text id to rule numbers, which a later addition to the list discards. walk() scans the
 * utterance, tests the candidate rules group by group and hands the first that holds to a visitor:
 * run() acts on it, match() records it. Text ids and rule numbers mean something only within the
 * list that gave them, and hits must be refreshed whenever the utterance changes.
 */
#include "core/rules.h"

#include <algorithm>
#include <bit>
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
// The condition is called afresh at each evaluation, so its answer may differ between two walks
// over the same text.
Pred when(std::function<bool()> condition) {
    Pred p(Pred::Kind::When, {});
    p.m_condition = std::move(condition);
    return p;
}

Pred with_wake_word(Pred pred) {
    return has("Mavu") && std::move(pred);
}

Pred has_any(std::span<const std::string_view> texts) {
    // There is no predicate for "none of nothing" to start the chain from, and front() of an empty
    // span is undefined, hence the exception.
    if (texts.empty()) throw std::invalid_argument("has_any needs at least one text");
    Pred any = has(texts.front());
    for (const auto text : texts.subspan(1)) any = std::move(any) || has(text);
    return any;
}

Pred has_any(std::initializer_list<std::string_view> texts) {
    return has_any(std::span<const std::string_view>(texts.begin(), texts.size()));
}

// An empty list leaves the wake word alone as the predicate; two texts give one flat "and" of
// three parts.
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

// Parts keep their left-to-right order, and holds() stops at the first part that decides. A when()
// written on the right is therefore called only if the parts before it left the answer open.
Pred Pred::join(Kind kind, Pred a, Pred b) {
    Pred p(kind, {});
    // Flatten chains of the same operator so a long "or" is one flat loop.
    for (Pred* side : {&a, &b}) {
        if (side->m_kind == kind) {
            for (auto& part : side->m_parts) p.m_parts.push_back(std::move(part));
        } else {
            // A side of another kind stays whole as one part: in a && (b || c) the "or" becomes
            // the second part, which keeps the grouping.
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

// The hits must come from a scan of this same text, or a "contains" answer would describe an older
// utterance. Only "contains" is answered from the hits; equality, prefixes and conditions go to
// the plain holds().
bool Pred::holds(std::string_view said, const TextHits& hits) const {
    switch (m_kind) {
        case Kind::Has:
            // A text without an id, such as an empty one or one in a predicate that never joined a
            // list, falls back to a direct search.
            return m_id >= 0 ? hits.contains(static_cast<std::size_t>(m_id))
                             : said.find(m_text) != std::string_view::npos;
        case Kind::And:
            for (const auto& p : m_parts)
                if (!p.holds(said, hits)) return false;
            return true;
        case Kind::Or:
            for (const auto& p : m_parts)
                if (p.holds(said, hits)) return true;
            return false;
        default:
            return holds(said);
    }
}

// An empty text gets no id. It is contained in every utterance, so it could not narrow down when a
// rule is worth evaluating.
void Pred::index_texts(TextIndex& index) {
    if (m_kind != Kind::When && !m_text.empty())
        m_id = static_cast<std::int32_t>(index.add(m_text));
    for (auto& p : m_parts) p.index_texts(index);
}

// Gives a necessary condition, not a sufficient one: a rule it wakes must still pass holds(). When
// it returns false, ids may hold a partial result and must not be used.
bool Pred::requirement(std::vector<std::size_t>& ids,
                       std::span<const std::uint32_t> shared_by) const {
    ids.clear();
    switch (m_kind) {
        case Kind::Has:
        case Kind::Eq:
        case Kind::Starts:
            // "Is" and "begins with" imply "contains".
            if (m_id < 0) return false;
            ids.push_back(static_cast<std::size_t>(m_id));
            return true;
        case Kind::When:
            return false;
        case Kind::Or: {
            std::vector<std::size_t> part;
            for (const auto& p : m_parts) {
                // One alternative without a required text spoils the whole "or", since it could
                // hold for an utterance containing none of the collected texts.
                if (!p.requirement(part, shared_by)) return false;
                ids.insert(ids.end(), part.begin(), part.end());
            }
            return true;
        }
        // Every part of an "and" must hold, so the requirement of any single part is enough, and
        // parts without one are skipped.
        case Kind::And: {
            // Any part's texts will do; the ones the fewest rules share wake the fewest rules.
            const auto cost = [&](const std::vector<std::size_t>& texts) {
                // With "Mavu" shared by 200 rules and "weather" by 3, the costs are 200 and 3, so
                // "weather" is taken. A part that is an "or" costs the sum of its texts.
                std::uint64_t sum = 0;
                for (const auto id : texts) sum += shared_by.empty() ? 1 : shared_by[id];
                return sum;
            };
            bool found = false;
            std::vector<std::size_t> part;
            for (const auto& p : m_parts) {
                if (!p.requirement(part, shared_by)) continue;
                // The strict comparison keeps the earlier part on a tie.
                if (!found || cost(part) < cost(ids)) ids = part;
                found = true;
            }
            return found;
        }
    }
    return false;
}

void Pred::collect_ids(std::vector<std::size_t>& out) const {
    if (m_id >= 0) out.push_back(static_cast<std::size_t>(m_id));
    for (const auto& p : m_parts) p.collect_ids(out);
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
    // The family stays empty until add_group() fills it in; row 0 and null examples mark a rule
    // made outside a family table.
    return Rule{std::move(pred), std::move(act), Guard::Guarded, after, {}, 0, nullptr};
}

Rule unguarded(Pred pred, Handler act) {
    return Rule{std::move(pred), std::move(act), Guard::Unguarded, After::KeepMode, {}, 0, nullptr};
}

Row in_both_modes(Pred pred, Handler act, Examples examples) {
    // The predicate is copied here and moved only in the next statement; moving it first would
    // leave the conversation rule with an emptied predicate.
    Row row{with_wake_word(pred), {}, std::move(act), std::move(examples)};
    row.conversation.push_back(std::move(pred));
    return row;
}

Mode example_mode(std::string_view example) {
    constexpr std::string_view wake_word = "Mavu";
    // The wake word must end the example or be followed by a space: "Mavu stop" is a wake example,
    // "Mavus" is not. The size test comes first so that the index stays in range.
    const bool woken = example.starts_with(wake_word) &&
                       (example.size() == wake_word.size() || example[wake_word.size()] == ' ');
    return woken ? Mode::Wake : Mode::Conversation;
}

Row each_phrase(std::initializer_list<std::string_view> phrases, Handler act, Examples examples) {
    return {with_wake_word(has_any(phrases)), each_has(phrases), std::move(act),
            std::move(examples)};
}

Run family_run(std::string_view family, Mode mode, std::vector<Row> rows) {
    std::vector<Rule> rules;
    // The row number counts rows, not rules, so a row keeps the same number in both modes even
    // when it has no rule in one of them.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& row = rows[i];
        const auto examples = std::make_shared<const Examples>(std::move(row.examples));
        const auto add = [&](Pred pred) {
            // The handler is copied, not moved, because several conversation predicates of one row
            // may each need it.
            rules.push_back(Rule{std::move(pred), row.act, row.guard, row.after, {}, i, examples});
        };
        if (mode == Mode::Wake) {
            if (row.wake) add(std::move(*row.wake));
            continue;
        }
        for (auto& pred : row.conversation) add(std::move(pred));
    }
    return Run(family, std::move(rules));
}

Run pending(std::string_view family) {
    return Run(family, {});
}

void RuleList::add_group(std::string name, std::initializer_list<Run> runs) {
    add_group(std::move(name), std::vector<Run>(runs));
}

void RuleList::add_group(std::string name, std::vector<Run> runs) {
    // The group's first rule number is the count of rules before it; m_rules grows only after the
    // runs are added.
    Group g{std::move(name), m_rules, {}, {}};
    // A new Lazy is made instead of clearing the old one, because copies of the list share the old
    // one and their compiled form must stay valid.
    m_lazy = std::make_shared<Lazy>();
    for (auto& run : runs) {
        g.families.push_back(run.family);
        for (auto& r : run.rules) {
            g.rules.push_back(std::move(r));
            g.rules.back().family = run.family;
            // The texts are indexed on the rule's final copy inside the group, since the ids are
            // stored in the predicate itself.
            g.rules.back().pred.index_texts(m_texts);
        }
    }
    m_rules += g.rules.size();
    m_items.emplace_back(std::move(g));
}

std::vector<std::uint32_t> RuleList::rules_sharing() const {
    std::vector<std::uint32_t> shared_by(m_texts.text_count(), 0);
    std::vector<std::size_t> ids;
    for (const auto& item : m_items) {
        const auto* g = std::get_if<Group>(&item);
        if (!g) continue;
        for (const auto& r : g->rules) {
            ids.clear();
            r.pred.collect_ids(ids);
            std::sort(ids.begin(), ids.end());
            // A rule may look for the same text twice; removing duplicates makes the count one of
            // rules, not of mentions. unique() drops only neighbours, hence the sort.
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            for (const auto id : ids) ++shared_by[id];
        }
    }
    return shared_by;
}

const RuleList::Compiled& RuleList::compiled() const {
    Lazy& lazy = *m_lazy;
    // Concurrent first callers wait here for a single build. If the build throws, the flag stays
    // unset and the next call tries again.
    std::call_once(lazy.once, [&] {
        auto c = std::make_shared<Compiled>();
        // The index is built on a copy, so m_texts stays open for texts of groups added later.
        c->index = m_texts;
        c->index.build();
        c->rules_needing.resize(m_texts.text_count());
        // One bit per rule, rounded up to whole words: 65 rules take two words, and rule 70 is bit
        // 6 of word 1.
        c->always.assign((m_rules + 63) / 64, 0);
        const auto shared_by = rules_sharing();
        std::vector<std::size_t> needs;
        for (const auto& item : m_items) {
            const auto* g = std::get_if<Group>(&item);
            if (!g) continue;
            for (std::size_t i = 0; i < g->rules.size(); ++i) {
                const auto n = static_cast<std::uint32_t>(g->first + i);
                // A rule with no required text, such as a bare when(), must be a candidate for
                // every utterance, or it would never be tested.
                if (!g->rules[i].pred.requirement(needs, shared_by)) {
                    c->always[n / 64] |= std::uint64_t{1} << (n % 64);
                    continue;
                }
                for (const auto id : needs) c->rules_needing[id].push_back(n);
            }
        }
        lazy.compiled = std::move(c);
    });
    return *lazy.compiled;
}

void RuleList::Compiled::scan(std::string_view said, TextHits& hits,
                              std::vector<std::uint64_t>& candidates) const {
    index.scan(said, hits);
    // Starting from the always set drops the candidates of an earlier scan, so a rewritten
    // utterance does not keep stale ones.
    candidates = always;
    hits.for_each([&](std::size_t id) {
        for (const auto n : rules_needing[id]) candidates[n / 64] |= std::uint64_t{1} << (n % 64);
    });
}

void RuleList::add_statement(std::string name, Statement statement) {
    m_items.emplace_back(NamedStatement{std::move(name), std::move(statement)});
    m_lazy = std::make_shared<Lazy>();
}

namespace {

// The first rule numbered from..end-1 whose bit is set, or end.
std::size_t next_candidate(const std::vector<std::uint64_t>& bits, std::size_t from,
                           std::size_t end) {
    while (from < end) {
        // Shifting drops the bits below from. With from at 70, word 1 is shifted by 6; if the
        // lowest bit left is 3, the result is 73. The min() is needed because that bit may belong
        // to a later group.
        const std::uint64_t word = bits[from / 64] >> (from % 64);
        if (word != 0)
            return std::min(end, from + static_cast<std::size_t>(std::countr_zero(word)));
        // Jumps to the start of the next word: from 70 to 128.
        from = (from / 64 + 1) * 64;
    }
    return end;
}

std::string_view kind_text(Guard guard) {
    return guard == Guard::Guarded ? "guarded" : "unguarded";
}

}  // namespace

void RuleList::walk(std::string& said, const RuleVisitor& visit) const {
    // The reference points into the list's lazy data, so nothing may be added to the list while a
    // walk is under way.
    const Compiled& compiled = this->compiled();
    TextHits hits;
    std::vector<std::uint64_t> candidates;
    compiled.scan(said, hits, candidates);
    std::string before;
    for (const auto& item : m_items) {
        if (const auto* statement = std::get_if<NamedStatement>(&item)) {
            before = said;
            statement->statement(said);
            // The scan is repeated only when the text really changed; later groups would otherwise
            // be tested against hits of the old wording.
            if (said != before) compiled.scan(said, hits, candidates);
            continue;
        }
        const auto& group = std::get<Group>(item);
        const std::size_t end = group.first + group.rules.size();
        for (std::size_t n = next_candidate(candidates, group.first, end); n < end;
             n = next_candidate(candidates, n + 1, end)) {
            const Rule& r = group.rules[n - group.first];
            // A candidate bit says only that a needed text is present; the whole predicate is
            // decided here.
            if (!r.pred.holds(said, hits)) continue;
            // The first holding rule ends the group's chain, whether or not it may act.
            if (visit(group, r) == Visited::MayHaveRewritten) compiled.scan(said, hits, candidates);
            break;
        }
    }
}

void RuleList::run(Turn& turn) const {
    platform::RuleReport* report = turn.io().os.rules;
    walk(turn.said(), [&](const Group& group, const Rule& r) {
        const bool guarded = r.guard == Guard::Guarded;
        // The group still ends here, so a later unguarded rule in the same group is not reached
        // once this guarded rule has held.
        if (guarded && turn.handled()) return Visited::Unchanged;
        // Marked before the handler runs, so an utterance whose handler throws already counts as
        // handled.
        if (guarded) turn.mark_handled();
        if (report) report->rule_acted(group.name, r.family, kind_text(r.guard));
        r.act(turn);
        // Reached only if the handler returned normally; one that throws opens no conversation.
        if (guarded && r.after == After::EnterConversation) turn.open_conversation();
        // The handler may have rewritten the utterance for the rules after it.
        return Visited::MayHaveRewritten;
    });
}

// The text is taken by value, so rewrites by statements stay local. A local flag plays the part of
// the turn's handled state, and when() conditions are still called, with the state of the moment.
std::vector<RuleHit> RuleList::match(std::string said) const {
    std::vector<RuleHit> hits;
    bool handled = false;
    walk(said, [&](const Group& group, const Rule& r) {
        if (r.guard == Guard::Unguarded || !handled)
            hits.push_back(RuleHit{group.name, r.family, r.guard, r.row});
        if (r.guard == Guard::Guarded) handled = true;
        return Visited::Unchanged;
    });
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
            // The separator is a space before the first family and a comma after that, so a group
            // without families prints just its name and colon.
            out += sep + family;
            sep = ", ";
        }
        out += "\n";
    }
    return out;
}

std::vector<ListedRow> RuleList::rows() const {
    std::vector<ListedRow> rows;
    for (const auto& item : m_items) {
        const auto* g = std::get_if<Group>(&item);
        if (!g) continue;
        for (const auto& r : g->rules) {
            // A row's conversation rules stand together: the row is listed once.
            if (!rows.empty() && rows.back().group == g->name && rows.back().family == r.family &&
                rows.back().row == r.row)
                continue;
            // The guard shown is that of the row's first rule in the list.
            ListedRow& row = rows.emplace_back(ListedRow{g->name, r.family, r.row, {}, r.guard});
            if (!r.examples) continue;
            for (const auto& example : *r.examples)
                if (example_mode(example) == m_mode) row.examples.push_back(example);
        }
    }
    return rows;
}

std::vector<std::string> RuleList::predicate_texts() const {
    std::vector<std::string> texts;
    for (const auto& item : m_items)
        if (const auto* g = std::get_if<Group>(&item))
            for (const auto& r : g->rules) r.pred.collect_texts(texts);
    return texts;
}

std::vector<std::string> RuleList::trigger_texts(std::size_t rule) const {
    const Compiled& c = compiled();
    std::vector<std::string> texts;
    // Walks the map backwards, from texts to the one rule. A rule in the always set appears under
    // no text, which gives the empty result.
    for (std::size_t id = 0; id < c.rules_needing.size(); ++id)
        if (std::ranges::find(c.rules_needing[id], rule) != c.rules_needing[id].end())
            texts.push_back(c.index.text(id));
    return texts;
}

std::size_t RuleList::group_count() const {
    std::size_t n = 0;
    // holds_alternative() adds 1 for a group and 0 for a statement.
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
