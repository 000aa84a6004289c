#pragma once
// The unit converter: turns a short free-text request such as "42 km to miles" into a one-line
// answer such as "42 kilometers = 26.0976 miles". It reads the first number of the text and the
// unit words around it, decides which unit is the source and which the target, converts, and
// writes both sides with singular or plural unit names. A number alone gets a fun comparison.
//
// Every table is built once, on first use, and never changes afterwards: every function here
// may be called from any thread.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unitconv/number.h"
#include "unitconv/quantity.h"

namespace mavu::unitconv {

/// The command line's usage text.
inline constexpr std::string_view USAGE =
    "\nUsage: unitconv <expression>\n   ej: unitconv 42 km to miles\n";

/// One side of a conversion: the library unit, a multiplier applied on top of it (hectare,
/// milligram, millilitre), and the output patterns in which "{}" stands for the number text.
struct UnitInfo {
    std::optional<double> mult;
    const Unit* unit = nullptr;
    std::string_view human_single;
    std::string_view human_plural;
};

/// What a caller may plug into a conversion.
struct Hooks {
    /// Picks one of n comparisons: returns 0 .. n-1. Unset: a generator of the calling thread.
    std::function<int(int n)> pick;
    /// Receives one line for each step of the conversion. Unset: no trace.
    std::function<void(std::string_view line)> trace;
};

/// The answer to a request, or nothing when the request makes no sense as a conversion (no
/// number, no usable unit, no suggestion for a single unit, more than two units, no or several
/// matching unit pairs, a number or result beyond the range of a double). Never throws.
std::optional<std::string> convert(std::string_view source, const Hooks& hooks = {});

/// The request as the number and the units are read from it: trimmed, lower case, squares and
/// cubes marked, and the unit names made of several words replaced by their base unit names
/// ("cubic meters" becomes "cubic_meter").
std::string preconvert(std::string_view source);

/// One comparison for a number given alone, picked among the closest NUMBERS_UNCERTAINTY, or
/// nothing when no comparison fits.
std::optional<std::string> _numbers_info(const Number& number, const Hooks& hooks = {});

/// The token map and what is built from it.
class UnitManager {
  public:
    /// Builds the token map from the constant tables.
    UnitManager();

    /// The source and target sides for two tokens: of every base unit of the source token and
    /// every base unit of the target token, the one pair whose quantities have the same
    /// dimension. Nothing when no pair or several pairs match, or a token is not a unit.
    std::optional<std::pair<UnitInfo, UnitInfo>> get_units_info(std::string_view from,
                                                                std::string_view to) const;
    /// The suggested target of the first of the token's base units that has one.
    std::optional<std::string_view> suggest(std::string_view token) const;

    /// The base units a token stands for, in order; empty for a token that is not a unit.
    std::span<const std::string_view> units(std::string_view token) const;
    /// Whether a word is a unit token or a connector.
    bool is_useful(std::string_view token) const;
    /// The unit names made of several words and their base units, longest name first (names of
    /// equal length in table order).
    const std::vector<std::pair<std::string_view, std::string_view>>& complex_units() const {
        return m_complex_units;
    }
    /// Every token of the map, in name order.
    std::vector<std::string_view> tokens() const;

  private:
    std::map<std::string, std::vector<std::string_view>, std::less<>> m_units;
    std::vector<std::pair<std::string_view, std::string_view>> m_complex_units;
};

/// The one instance, built on first use.
const UnitManager& unit_manager();

/// The UnitInfo of a base unit name; nothing for any other name.
std::optional<UnitInfo> unit_info(std::string_view base_unit);

}  // namespace mavu::unitconv
