/*
 * Takes a request through one chain of steps: convert makes the Tracer and calls convert_text,
 * which normalises the text, finds the number, collects the unit words on both sides of it,
 * settles which is the source, and leaves the arithmetic and wording to answer. A number with
 * nothing around it goes to _numbers_info instead. A step that fails returns an empty optional,
 * which convert_text passes straight up. The tokens are views into the preconverted string or the
 * constant tables, so that string has to outlive them. The shared state is the UnitManager, which
 * is only read once built.
 */
#include "unitconv/unitconv.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "unitconv/request_text.h"
#include "unitconv/tables.h"

namespace mavu::unitconv {
namespace {

// Holds the sink by reference, so a Tracer must not outlive the Hooks it was made from. An unset
// sink is tested for first, as calling an empty std::function throws.
class Tracer {
  public:
    explicit Tracer(const std::function<void(std::string_view)>& sink) : m_sink(sink) {}
    void operator()(std::string_view line) const {
        if (m_sink) m_sink(line);
    }

  private:
    const std::function<void(std::string_view)>& m_sink;
};

std::string list_text(const std::vector<std::string_view>& items) {
    std::string out = "[";
    for (const auto& item : items) {
        if (out.size() > 1) out += ", ";
        out += quoted(item);
    }
    return out + "]";
}

// Searching resumes after the inserted text, so a replacement that contains `from` is not matched
// again. `from` must not be empty, or the search would never end; the names preconvert passes hold
// at least a space.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Only the first "{}" is filled; a pattern without one comes back unchanged.
std::string fill(std::string_view pattern, std::string_view number) {
    std::string out(pattern);
    const auto at = out.find("{}");
    if (at != std::string::npos) out.replace(at, 2, number);
    return out;
}

// Needs n >= 1, since the range is 0 to n - 1. Each thread seeds its own engine once, so no lock
// is needed.
int default_pick(int n) {
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n - 1)(engine);
}

// The unit tokens of a request, in order: those before the number, then those after it.
struct Tokens {
    std::vector<std::string_view> list;
    bool before_number = false;
};

// The text is cut at the number before it is split into words, so "42km" still yields "km".
// Connectors are kept at this stage because whether they are surplus depends on the final token
// count.
Tokens find_tokens(std::string_view text, const NumberMatch& number, const UnitManager& units) {
    Tokens tokens;
    for (const auto part : word_parts(text.substr(0, number.begin))) {
        if (!units.is_useful(part)) continue;
        tokens.list.push_back(part);
        tokens.before_number = true;
    }
    for (const auto part : word_parts(text.substr(number.end)))
        if (units.is_useful(part)) tokens.list.push_back(part);
    return tokens;
}

// Drops the connectors, "to" before "in", one occurrence each, until two tokens are left.
// Returns whether two are left.
bool drop_connectors(std::vector<std::string_view>& tokens) {
    // "42 km to miles" arrives as km, to, miles: dropping "to" leaves two, and the size check ends
    // the loop before "in". A list that starts with two tokens loses nothing, so a word that is
    // both connector and unit can still serve as a unit.
    for (const auto connector : CONNECTORS) {
        if (tokens.size() <= 2) break;
        const auto it = std::find(tokens.begin(), tokens.end(), connector);
        if (it != tokens.end()) tokens.erase(it);
    }
    return tokens.size() <= 2;
}

std::optional<std::string> answer(const Number& number, const UnitInfo& from, const UnitInfo& to,
                                  const Tracer& trace) {
    double value = number.value;
    // The source multiplier brings the amount to library units before the conversion, and the
    // target's is divided out after it. With a source multiplier of 0.001, an amount of 5 is
    // converted as 0.005.
    if (from.mult) value *= *from.mult;
    auto converted = convert_quantity(value, *from.unit, *to.unit);
    if (!converted) {
        trace("OOPS, dimensionality error");
        return std::nullopt;
    }
    if (to.mult) *converted /= *to.mult;
    trace("Converted: <Quantity(" + shortest_text(*converted) + ", " + quoted(to.unit->name) +
          ")>");
    if (!std::isfinite(*converted)) {
        trace("OOPS, result out of range");
        return std::nullopt;
    }
    const NicerNumber nicer = nicer_number(*converted);
    trace("Nicer number: " + quoted(nicer.text));
    // The source side is singular by the number as written, before any multiplier; the target side
    // follows the flag that comes with its nicer text.
    const bool one = number.value == 1;
    return fill(one ? from.human_single : from.human_plural, source_number(number)) + " = " +
           fill(nicer.one ? to.human_single : to.human_plural, nicer.text);
}

std::optional<std::string> convert_text(std::string_view source, const Hooks& hooks,
                                        const Tracer& trace) {
    trace("Input: " + quoted(source));
    const UnitManager& manager = unit_manager();
    const std::string text = preconvert(source);
    trace("Preconverted: " + quoted(text));

    const auto match = find_number(text);
    if (!match) {
        trace("OOPS, not number found");
        return std::nullopt;
    }
    const auto number = parse_number(*match);
    if (!number) {
        trace("OOPS, number out of range");
        return std::nullopt;
    }
    trace("Number: " + written_number(*number) + "  (limit=(" + std::to_string(match->begin) +
          ", " + std::to_string(match->end) + "))");

    Tokens tokens = find_tokens(text, *match, manager);
    trace("Tokens found: " + list_text(tokens.list));
    if (tokens.list.empty()) {
        // A comparison is given only when the number fills the whole trimmed text: "42" qualifies,
        // but any leftover word or sign ends the request here.
        if (match->begin != 0 || match->end != text.size()) {
            trace("OOPS, no usable tokens");
            return std::nullopt;
        }
        auto info = _numbers_info(*number, hooks);
        trace("Numbers info: " + (info ? quoted(*info) : std::string("None")));
        return info;
    }
    if (tokens.list.size() == 1) {
        const auto suggested = manager.suggest(tokens.list.front());
        if (!suggested) {
            trace("OOPS, no unit to suggest");
            return std::nullopt;
        }
        tokens.list.push_back(*suggested);
        trace("Suggesting 2nd unit: " + quoted(*suggested));
        // A lone token is the source wherever it stood. "km 42" has set the flag, and without this
        // reset the suggestion, now at index 1, would be read as the source.
        tokens.before_number = false;
    }
    if (!drop_connectors(tokens.list)) {
        trace("OOPS, not enough tokens");
        return std::nullopt;
    }
    trace("Tokens filtered: " + list_text(tokens.list));

    // "how many miles in 42 km": a unit named before the number is the target.
    const auto from = tokens.list[tokens.before_number ? 1 : 0];
    const auto to = tokens.list[tokens.before_number ? 0 : 1];
    trace("Token selector: from=" + std::string(from) + " to=" + std::string(to));
    const auto infos = manager.get_units_info(from, to);
    if (!infos) {
        trace("OOPS, no matching units");
        return std::nullopt;
    }
    return answer(*number, infos->first, infos->second, trace);
}

}  // namespace

std::optional<std::string> convert(std::string_view source, const Hooks& hooks) {
    const Tracer trace(hooks.trace);
    try {
        return convert_text(source, hooks, trace);
    } catch (const std::exception& e) {
        // Only running out of memory can get here; the caller still gets a plain "no result".
        trace(std::string("OOPS, ") + e.what());
        return std::nullopt;
    }
}

std::string preconvert(std::string_view source) {
    // Lower case has to come first: the superscript tokens are in capitals and would no longer
    // match the map's keys if lowered. Joining names comes before word splitting, which would cut
    // "cubic meters" at the space but keeps "cubic_meter" whole.
    std::string text = replace_superscripts(lower_stripped(source));
    for (const auto& [name, base] : unit_manager().complex_units()) replace_all(text, name, base);
    return text;
}

std::optional<std::string> _numbers_info(const Number& number, const Hooks& hooks) {
    struct Candidate {
        double distance;
        std::string text;
        auto operator<=>(const Candidate&) const = default;
    };
    const double n = number.value;
    const std::string written = written_number(number);
    std::vector<Candidate> candidates;
    for (const auto& row : NUMBERS_INFO) {
        const double v = row.value;
        const std::string head = written + " " + std::string(row.unit);
        const std::string tail = std::string(row.dimension) + " of " + std::string(row.target);
        std::string text;
        // For v = 100, 40 to 60 is "half", 90 to 110 is "close" and 170 to 10000 is "times"; 75 or
        // 140 gives no candidate. The last band starts at 1.7, so the rounded factor is at least
        // 2. With a positive v, a zero or negative n fits no band and never reaches log10.
        if (0.4 * v <= n && n <= 0.6 * v) {
            text = head + " is about half of the " + tail;
        } else if (0.9 * v <= n && n <= 1.1 * v) {
            text = head + " is close to the " + tail;
        } else if (1.7 * v <= n && n <= 100 * v) {
            // nearbyint rounds an exact half to the even integer.
            const auto mult = static_cast<long long>(std::nearbyint(n / v));
            text = head + " is around " + std::to_string(mult) + " times the " + tail;
        } else {
            continue;
        }
        // The distance is a ratio, not a difference: 50 and 200 both lie about 0.301 from 100.
        candidates.push_back({std::fabs(std::log10(n) - std::log10(v)), std::move(text)});
    }
    if (candidates.empty()) return std::nullopt;
    // Equal distances are ordered by text, so the order does not depend on the table's.
    std::sort(candidates.begin(), candidates.end());
    const int count = std::min<int>(NUMBERS_UNCERTAINTY, static_cast<int>(candidates.size()));
    const int picked = hooks.pick ? hooks.pick(count) : default_pick(count);
    // A hook's answer outside the range is pulled to the nearest end: 7 out of 3 takes the third
    // candidate.
    return candidates[static_cast<std::size_t>(std::clamp(picked, 0, count - 1))].text;
}

UnitManager::UnitManager() {
    // Base names go in first because the symbol loop looks up "square_" and "cubic_" names with
    // at(), which throws if one is absent. Every linear symbol therefore needs both rows in the
    // tables.
    for (const auto& base : SUPPORTED_UNITS) m_units[std::string(base.name)].push_back(base.name);
    for (const auto& extra : EXTRA_UNITS_INPUT)
        m_units[std::string(extra.name)].push_back(extra.base_unit);
    for (const auto& sym : UNIT_SYMBOLS) {
        const std::string symbol(sym.symbol);
        m_units[symbol].push_back(sym.base_unit);
        if (!sym.linear) continue;
        const std::string base(sym.base_unit);
        m_units[symbol + std::string(k_superscript_two)] = m_units.at("square_" + base);
        m_units[symbol + std::string(k_superscript_three)] = m_units.at("cubic_" + base);
    }
    for (const auto& extra : EXTRA_UNITS_INPUT)
        if (extra.name.find(' ') != std::string_view::npos)
            m_complex_units.emplace_back(extra.name, extra.base_unit);
    // Longest first, so that a shorter name cannot replace part of a longer one: "cubic meter"
    // applied before "cubic meters" would leave a stray "s".
    std::stable_sort(m_complex_units.begin(), m_complex_units.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::span<const std::string_view> UnitManager::units(std::string_view token) const {
    const auto it = m_units.find(token);
    if (it == m_units.end()) return {};
    return it->second;
}

bool UnitManager::is_useful(std::string_view token) const {
    return m_units.contains(token) ||
           std::find(CONNECTORS.begin(), CONNECTORS.end(), token) != CONNECTORS.end();
}

std::vector<std::string_view> UnitManager::tokens() const {
    std::vector<std::string_view> out;
    for (const auto& [token, units] : m_units) out.push_back(token);
    return out;
}

// Counts matches over all pairs instead of stopping at the first, as a second match makes the
// request ambiguous. A base unit listed twice under one token would count twice, so the tables
// must not repeat one.
std::optional<std::pair<UnitInfo, UnitInfo>> UnitManager::get_units_info(
    std::string_view from, std::string_view to) const {
    std::optional<std::pair<UnitInfo, UnitInfo>> found;
    int matches = 0;
    for (const auto source : units(from)) {
        for (const auto target : units(to)) {
            const auto a = unit_info(source);
            const auto b = unit_info(target);
            if (!a || !b || a->unit->dimension != b->unit->dimension) continue;
            ++matches;
            found.emplace(*a, *b);
        }
    }
    if (matches != 1) return std::nullopt;
    return found;
}

std::optional<std::string_view> UnitManager::suggest(std::string_view token) const {
    for (const auto base : units(token)) {
        const BaseUnit* row = find_base_unit(base);
        if (row && !row->suggested.empty()) return row->suggested;
    }
    return std::nullopt;
}

const UnitManager& unit_manager() {
    // Initialisation of a local static is thread-safe, so concurrent first calls build one
    // instance.
    static const UnitManager instance;
    return instance;
}

std::optional<UnitInfo> unit_info(std::string_view base_unit) {
    const BaseUnit* row = find_base_unit(base_unit);
    if (!row) return std::nullopt;
    return UnitInfo{row->mult, row->unit, row->human_single, row->human_plural};
}

}  // namespace mavu::unitconv
