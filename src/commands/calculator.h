#pragma once
// The calculator: spoken arithmetic, in conversation mode only. The expression calculator
// computes a whole spoken expression ("12 x 4 + 3") and keeps its result; four follow-up groups
// (divide, multiply, add, subtract) continue from that result ("now divide it by 4"). They are
// the last groups of the conversation-mode list, so every other family takes precedence.

#include <optional>
#include <string>

#include "core/rules.h"

namespace mavu::commands {

struct CalcState {
    /// The last calculator result: unset until the first successful expression calculation,
    /// then replaced by each later one and never cleared. The follow-ups only read it, so each
    /// works from the last calculator result, not from the previous follow-up's answer.
    std::optional<double> for_next_calc;
};

/// The follow-up groups. Each rule removes the group's fillers from the utterance, takes the
/// rest as an integer operand and answers "Now it's " and the result, showing the bare result;
/// it stops silently, still counting as handled, without a last result, with an operand that is
/// not an integer, or with a divisor of 0.
Run calc_divide(const CalcState& state);
Run calc_multiply(const CalcState& state);
Run calc_add(const CalcState& state);
Run calc_subtract(const CalcState& state);

/// The expression calculator: any utterance containing "+", "-", "*", "x", "/" or "÷". Shows
/// "Result ---- " and the value, speaks the value, waits 1 s and keeps the value. A malformed
/// expression, a division by zero or a result out of range shows the fault's text and logs it
/// at debug level; nothing is spoken and the last result and "repeat" stay as they were.
Run calc_expression(CalcState& state);

/// The last result's number text; empty when there is none.
std::string calc_state_text(const CalcState& state);

}  // namespace mavu::commands
