/*
 * Answers arithmetic in a conversation: one rule group computes a whole expression, and four
 * others apply one more operation to its result. calculate_expression is the only writer of
 * CalcState here; the follow-ups read the stored value through a const reference. A follow-up
 * therefore needs an earlier expression that succeeded, and it starts from that expression's value
 * even after another follow-up. Each one strips its phrases from the utterance to leave the
 * operand, and calc_math does the arithmetic. After "12 x 4 + 3" gives 51.0, "now divide it by 4"
 * gives 12.75.
 */
#include "commands/calculator.h"

#include <array>
#include <span>
#include <string_view>

#include "commands/calc_math.h"
#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// Predicates of each follow-up group in list order, each its own rule with the group's handler.
// Fillers are removed in list order, and the order decides the operand: "then multiply" goes
// before "multiply by", so "then multiply by 3" leaves "by 3", which is no integer.

constexpr std::array k_divide_predicates = {
    "now divide"sv, "divided by "sv, "divide it by "sv, "no divide"sv, "now ÷"sv,  "no ÷"sv,
    "Now divide"sv, "No divide"sv,   "Now ÷"sv,         "No ÷"sv,      "then ÷"sv, "then divide"sv};

// Within the "now" phrases a longer one must precede the phrase it begins with. "now divide it by
// 4" loses "now divide it by" and leaves 4; with "now divide it" first, "by 4" would remain and
// give no result. Likewise "now divide" run before "now divided by" would leave "d by 4".
constexpr std::array k_divide_fillers = {"now divide that by"sv,
                                         "now divide that"sv,
                                         "now divided that by"sv,
                                         "now divided that"sv,
                                         "now divided it by"sv,
                                         "now divided it"sv,
                                         "now divided by"sv,
                                         "now divide it by"sv,
                                         "now divide it"sv,
                                         "now divide by"sv,
                                         "now divide"sv,
                                         "now divided"sv,
                                         "no divided it by"sv,
                                         "no divided it"sv,
                                         "no divided by"sv,
                                         "no divide it by"sv,
                                         "no divide it"sv,
                                         "no divide by"sv,
                                         "no divide"sv,
                                         "no divided"sv,
                                         "now ÷ it by"sv,
                                         "now ÷ it"sv,
                                         "now ÷"sv,
                                         "no ÷ it by"sv,
                                         "no ÷ it"sv,
                                         "no ÷"sv,
                                         "Now divide that by"sv,
                                         "Now divide that"sv,
                                         "Now divided that by"sv,
                                         "Now divided that"sv,
                                         "Now divided it by"sv,
                                         "Now divided it"sv,
                                         "Now divided by"sv,
                                         "Now divide it by"sv,
                                         "Now divide it"sv,
                                         "Now divide by"sv,
                                         "Now divide"sv,
                                         "Now divided"sv,
                                         "No divided it by"sv,
                                         "No divided it"sv,
                                         "No divided by"sv,
                                         "No divide it by"sv,
                                         "No divide it"sv,
                                         "No divide by"sv,
                                         "No divide"sv,
                                         "No divided"sv,
                                         "Now ÷ it by"sv,
                                         "Now ÷ it"sv,
                                         "Now ÷"sv,
                                         "No ÷ it by"sv,
                                         "No ÷ it"sv,
                                         "No ÷"sv,
                                         "divided it by"sv,
                                         "divided by"sv,
                                         "divide it by"sv,
                                         "divide it"sv,
                                         "divide by"sv,
                                         "then ÷ it by"sv,
                                         "then ÷ it"sv,
                                         "then ÷ by"sv,
                                         "then ÷"sv,
                                         "then divide it by"sv,
                                         "then divide it"sv,
                                         "then divide by"sv,
                                         "then divide"sv,
                                         "then divided by"sv,
                                         "then divided it by"sv,
                                         "then divided it"sv,
                                         "then divided"sv,
                                         "times"sv};

// The array takes its size from the list, so the count is checked by hand-kept number. It also
// catches a lost comma: two neighbouring literals with the same sv suffix join into one phrase
// without an error, and the list is then one short. Change the number together with the list.
static_assert(k_divide_fillers.size() == 70);

// These are substring tests, so a closing blank matters: "box items" contains "x it" but not "x it
// ", and does not select this group. Phrases without the blank also accept an operand written
// right after them, as in "now x3".
constexpr std::array k_multiply_predicates = {
    "now multiply"sv,   "now x"sv,   "no multiply"sv,   "no x"sv,   "Now multiply"sv, "Now x"sv,
    "No multiply"sv,    "No x"sv,    "multiply by "sv,  "x by "sv,  "multiply it "sv, "x it "sv,
    "multiply that "sv, "x that "sv, "then multiply"sv, "then x "sv};

// The bare "x" and "multiply" are part of the longer phrases and have to follow them: with "x"
// removed first, "now x 3" would become "now 3", which is no integer. In the present order
// "multiply it by 3" passes the "now", "no" and "then" phrases untouched, loses "multiply it by"
// and leaves 3; after a result of 7.9 the answer is 7 * 3, "21".
constexpr std::array k_multiply_fillers = {"now multiply that by"sv,
                                           "now multiply it by"sv,
                                           "now multiply that"sv,
                                           "now multiply it"sv,
                                           "now multiply"sv,
                                           "now x that by"sv,
                                           "now x it by"sv,
                                           "now x that"sv,
                                           "now x it"sv,
                                           "now x"sv,
                                           "no multiply that by"sv,
                                           "no multiply it by"sv,
                                           "no multiply that"sv,
                                           "no multiply it"sv,
                                           "no multiply"sv,
                                           "no x that by"sv,
                                           "no x it by"sv,
                                           "no x that"sv,
                                           "no x it"sv,
                                           "no x"sv,
                                           "Now multiply that by"sv,
                                           "Now multiply it by"sv,
                                           "Now multiply that"sv,
                                           "Now multiply it"sv,
                                           "Now multiply"sv,
                                           "Now x that by"sv,
                                           "Now x it by"sv,
                                           "Now x that"sv,
                                           "Now x it"sv,
                                           "Now x"sv,
                                           "No multiply that by"sv,
                                           "No multiply it by"sv,
                                           "No multiply that"sv,
                                           "No multiply it"sv,
                                           "No multiply"sv,
                                           "No x that by"sv,
                                           "No x it by"sv,
                                           "No x that"sv,
                                           "No x it"sv,
                                           "No x"sv,
                                           "then multiply that by"sv,
                                           "then multiply it by"sv,
                                           "then multiply that"sv,
                                           "then multiply it"sv,
                                           "then multiply"sv,
                                           "then x that by"sv,
                                           "then x it by"sv,
                                           "then x that"sv,
                                           "then x it"sv,
                                           "then x"sv,
                                           "multiply that by"sv,
                                           "multiply it by"sv,
                                           "multiply that"sv,
                                           "multiply it"sv,
                                           "multiply by"sv,
                                           "multiply"sv,
                                           "x that by"sv,
                                           "x it by"sv,
                                           "x that"sv,
                                           "x it"sv,
                                           "x by"sv,
                                           "x"sv,
                                           "now multiply Z by"sv,
                                           "now multiply Z"sv,
                                           "multiply Z"sv,
                                           "times"sv};

static_assert(k_multiply_fillers.size() == 66);

// The blank after "add" keeps words that merely begin with it out: "now address the letter" does
// not match "now add ". The sign needs no such guard, so "now +5" is accepted as well as "now +
// 5".
constexpr std::array k_add_predicates = {"now add "sv,  "now +"sv,  "no add "sv, "no +"sv,
                                         "Now add "sv,  "Now +"sv,  "No add "sv, "No + "sv,
                                         "then add "sv, "then +"sv, "add that"sv};

// The forms with "that" and "it" come before the plain "now add". For "now add 10" they all miss,
// "now add" is cut and 10 is left; for "now add it 10" the plain form, if it ran first, would
// leave "it 10" and so no result.
constexpr std::array k_add_fillers = {
    "now add that by"sv,  "now add it by"sv,  "now add that"sv,  "now add it"sv,
    "now add"sv,          "no add that by"sv, "no add it by"sv,  "no add that"sv,
    "no add it"sv,        "no add"sv,         "now + that by"sv, "now + it by"sv,
    "now + that"sv,       "now + it"sv,       "now +"sv,         "no + that by"sv,
    "no + it by"sv,       "no + that"sv,      "no + it"sv,       "no +"sv,
    "Now add that by"sv,  "Now add it by"sv,  "Now add that"sv,  "Now add it"sv,
    "Now add"sv,          "No add that by"sv, "No add it by"sv,  "No add that"sv,
    "No add it"sv,        "No add"sv,         "Now + that by"sv, "Now + it by"sv,
    "Now + that"sv,       "Now + it"sv,       "Now +"sv,         "No + that by"sv,
    "No + it by"sv,       "No + that"sv,      "No + it"sv,       "No +"sv,
    "then add that by"sv, "then add it by"sv, "then add that"sv, "then add it"sv,
    "then add"sv,         "add that by"sv,    "add it by"sv,     "add that"sv,
    "now add Z by"sv,     "now add Z"sv,      "add"sv,           "times"sv};

static_assert(k_add_fillers.size() == 52);

// Each phrase opens with "now", "no" or "then". That opener tells a follow-up from a fresh
// expression: "20 - 5" matches none of these and is left to the expression rule, which looks for
// the sign alone.
constexpr std::array k_subtract_predicates = {
    "now subtract"sv, "now -"sv,       "no subtract"sv, "no -"sv,          "Now subtract"sv,
    "Now -"sv,        "No subtract"sv, "No -"sv,        "then subtract"sv, "then -"sv};

// The minus in "now -" is the operation and is cut with the phrase; a second one belongs to the
// operand. After 20.0, "now - 5" leaves 5 and gives "15", while "now - -5" leaves -5 and gives
// "25".
constexpr std::array k_subtract_fillers = {"now subtract that by"sv,
                                           "now subtract it by"sv,
                                           "now subtract that"sv,
                                           "now subtract it"sv,
                                           "now subtract"sv,
                                           "no subtract that by"sv,
                                           "no subtract it by"sv,
                                           "no subtract that"sv,
                                           "no subtract it"sv,
                                           "no subtract"sv,
                                           "now - that by"sv,
                                           "now - it by"sv,
                                           "now - that"sv,
                                           "now - it"sv,
                                           "now -"sv,
                                           "no - that by"sv,
                                           "no - it by"sv,
                                           "no - that"sv,
                                           "no - it"sv,
                                           "no -"sv,
                                           "Now subtract that by"sv,
                                           "Now subtract it by"sv,
                                           "Now subtract that"sv,
                                           "Now subtract it"sv,
                                           "Now subtract"sv,
                                           "No subtract that by"sv,
                                           "No subtract it by"sv,
                                           "No subtract that"sv,
                                           "No subtract it"sv,
                                           "No subtract"sv,
                                           "Now - that by"sv,
                                           "Now - it by"sv,
                                           "Now - that"sv,
                                           "Now - it"sv,
                                           "Now -"sv,
                                           "No - that by"sv,
                                           "No - it by"sv,
                                           "No - that"sv,
                                           "No - it"sv,
                                           "No -"sv,
                                           "then subtract that by"sv,
                                           "then subtract it by"sv,
                                           "then subtract that"sv,
                                           "then subtract it"sv,
                                           "then subtract"sv,
                                           "subtract that by"sv,
                                           "subtract it by"sv,
                                           "subtract that"sv,
                                           "now subtract Z by"sv,
                                           "now subtract Z"sv,
                                           "subtract"sv,
                                           "times"sv};

static_assert(k_subtract_fillers.size() == 52);

using Phrases = std::span<const std::string_view>;

// Builds the handler shared by the four operations. It keeps a reference to state, which must
// outlive it, and a span, which owns nothing: the phrases have to live as long as the handler, as
// the constexpr arrays above do.
Handler follow_up(const CalcState& state, FollowUp op, Phrases fillers) {
    return [&state, op, fillers](Turn& t) {
        // This comes before the checks, so said() stays stripped even when the turn ends without
        // an answer.
        remove_fillers(t.said(), fillers);
        // Empty until an expression has succeeded; a follow-up before that shows and says nothing.
        if (!state.for_next_calc) return;
        // The stored value is cut toward zero before the operation, so after "10 / 4" (2.5) "now
        // add 10" gives "12". The result is not stored: after 15.0, "then add 7" gives "22" and a
        // following "then add 1" gives "16".
        const auto result = follow_up_text(op, *state.for_next_calc, t.said());
        // No result means that the text left over is not a whole number, or that the divisor is 0.
        // The handler then ends silently, unlike calculate_expression, which shows its fault.
        if (!result) return;
        t.show(*result);
        t.reply("Now it's " + *result);
    };
}

// The calculator exists in a conversation only: its rows have no wake-mode rule.
Run follow_up_run(std::string_view family, const CalcState& state, FollowUp op, Phrases predicates,
                  Phrases fillers, Examples examples) {
    // The empty first entry is the place of the wake-mode rule, which alarm and timer fill with
    // with_wake_word. The mode is fixed here, so the calc functions take none from their caller.
    return family_run(
        family, Mode::Conversation,
        {{{}, each_has(predicates), follow_up(state, op, fillers), std::move(examples)}});
}

// Computes first and touches the state only on success. For "12 x 4 + 3" the evaluator reads
// "12.0*4.0+3.0", the label shows "Result ---- 51.0", and 51.0 is kept for the follow-ups.
void calculate_expression(CalcState& state, Turn& t) {
    const CalcOutcome outcome = calculate(t.said());
    // A fault is shown and logged but not spoken, and the last good result stays available to the
    // follow-ups. This is also where ordinary speech ends up when it merely contains an operator
    // character: in "explain" the only token is dropped, the expression is empty, and the outcome
    // is Malformed.
    if (!outcome.ok()) {
        const std::string fault = fault_text(*outcome.fault);
        t.show(fault);
        t.io().log().debug(fault);
        return;
    }
    // One text serves the label, the speech and the repeat, so the three cannot differ. It has a
    // decimal part even for whole results: "100 / 4" gives "25.0".
    const std::string text = number_text(outcome.value);
    t.show("Result ---- " + text);
    t.say(text);
    t.wait(1);
    // The value is already rounded to 3 decimals, and the follow-ups truncate it only afterwards:
    // "29999 / 10000" is kept as 3.0, so they go on from 3, not from 2.
    state.for_next_calc = outcome.value;
    // Only the number, without the "Result ----" label.
    t.state().repeat = text;
}

}  // namespace

// Division is the one follow-up whose answer has a decimal part: after 20.0, "now divide it by 4"
// gives "5.0" where the other three would give a plain integer.
Run calc_divide(const CalcState& state) {
    return follow_up_run("follow-up arithmetic: divide", state, FollowUp::Divide,
                         k_divide_predicates, k_divide_fillers,
                         {"now divide it by 4", "then divide by 2"});
}

// The product is an exact integer of any length, so it neither overflows nor turns to exponent
// form: after "100000000 x 100000000", shown as "1e+16", "multiply it by 3" gives
// "30000000000000000".
Run calc_multiply(const CalcState& state) {
    return follow_up_run("follow-up arithmetic: multiply", state, FollowUp::Multiply,
                         k_multiply_predicates, k_multiply_fillers,
                         {"now multiply by 2", "multiply it by 3"});
}

// The sum is a plain integer: after 25.0, "then add 7" gives "32", not "32.0".
Run calc_add(const CalcState& state) {
    return follow_up_run("follow-up arithmetic: add", state, FollowUp::Add, k_add_predicates,
                         k_add_fillers, {"then add 7", "now add 10"});
}

// The operand is taken from the last result, never the other way round: after 0.5, which counts as
// 0, "then subtract 1" gives "-1".
Run calc_subtract(const CalcState& state) {
    return follow_up_run("follow-up arithmetic: subtract", state, FollowUp::Subtract,
                         k_subtract_predicates, k_subtract_fillers,
                         {"then subtract 1", "now subtract 5"});
}

// Takes the state as non-const, since its handler writes the result the other four groups read.
// All five must be given the same CalcState, or the follow-ups find no result.
Run calc_expression(CalcState& state) {
    // A plain substring test: the letter x inside any word ("explain") is enough.
    return family_run("expression calculator", Mode::Conversation,
                      {{{},
                        {has("+") || has("-") || has("*") || has("x") || has("/") || has("÷")},
                        [&state](Turn& t) { calculate_expression(state, t); },
                        {"12 x 4 + 3", "100 / 4"}}});
}

// An empty string means that no expression has succeeded yet; a result of zero is "0.0", so the
// two stay distinct.
std::string calc_state_text(const CalcState& state) {
    return state.for_next_calc ? number_text(*state.for_next_calc) : std::string();
}

}  // namespace mavu::commands
