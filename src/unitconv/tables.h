#pragma once
// The converter's constant tables: the base units with their output patterns and suggested
// targets, the unit symbols, the extra input names, the connectors and the comparisons.

#include <array>
#include <optional>
#include <string_view>

#include "unitconv/quantity.h"

namespace mavu::unitconv {

/// One base unit: its library unit and multiplier, its singular and plural output patterns
/// ("{}" stands for the number text) and the unit offered as a target when a request names
/// only this one (empty for none).
struct BaseUnit {
    std::string_view name;
    const Unit* unit;
    std::optional<double> mult;
    std::string_view human_single;
    std::string_view human_plural;
    std::string_view suggested;
};

/// A unit symbol; a linear symbol also makes the square and cubic tokens of its unit.
struct UnitSymbol {
    std::string_view symbol;
    std::string_view base_unit;
    bool linear;
};

/// A further name that a request may use for a base unit.
struct ExtraInput {
    std::string_view name;
    std::string_view base_unit;
};

/// A fun comparison for a number given alone.
struct NumberInfo {
    double value;
    std::string_view unit;
    std::string_view dimension;
    std::string_view target;
};

/// The 49 base units in name order (their output patterns and suggested targets included).
extern const std::array<BaseUnit, 49> SUPPORTED_UNITS;
/// The 27 symbols, in the order their base units are added to a token's list.
extern const std::array<UnitSymbol, 27> UNIT_SYMBOLS;
/// The 123 extra names, in the order their base units are added to a token's list.
extern const std::array<ExtraInput, 123> EXTRA_UNITS_INPUT;
/// Words that join the two units of a request; they are dropped, in this order, when a request
/// has more than two unit tokens.
inline constexpr std::array<std::string_view, 2> CONNECTORS = {"to", "in"};
/// The 12 comparisons.
extern const std::array<NumberInfo, 12> NUMBERS_INFO;
/// How many of the closest comparisons the answer is chosen from.
inline constexpr int NUMBERS_UNCERTAINTY = 3;

/// The row of a base unit name, or null.
const BaseUnit* find_base_unit(std::string_view name);

}  // namespace mavu::unitconv
