// The calculator's rules under thousands of random and hostile utterances: huge numbers, deep
// sign chains, long digit runs, invalid UTF-8. Every utterance must be dealt with, without a
// crash, a hang (the test's time-out) or an escaping error, and leave the family state sound.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "commands/calc_math.h"
#include "commands/calculator.h"
#include "core/rules.h"
#include "core/turn.h"
#include "support/sim_fixture.h"

namespace mavu::commands {
namespace {

// The four follow-up groups and the expression calculator, in their list order, over the
// simulated platform.
class CalculatorRules {
  public:
    CalculatorRules() {
        m_list.add_group("C27", {calc_divide(m_calc)});
        m_list.add_group("C28", {calc_multiply(m_calc)});
        m_list.add_group("C29", {calc_add(m_calc)});
        m_list.add_group("C30", {calc_subtract(m_calc), calc_expression(m_calc)});
    }

    // Runs each utterance through the list on virtual time; check sees the state before and
    // after.
    template <typename Check>
    void run_all(const std::vector<std::string>& utterances, Check check) {
        m_fixture.run([&] {
            for (const auto& said : utterances) {
                // Copies are taken before the run because the rules work on m_calc and m_state
                // themselves, and check needs the old values to tell a new result from a kept one.
                const CalcState before = m_calc;
                const std::string repeat_before = m_state.repeat;
                m_state.said = said;
                // A new Turn for each utterance keeps handled() from carrying over, while m_calc
                // and m_state live on, so a follow-up can work from the result of an earlier
                // utterance.
                Turn turn(m_state, m_fixture.services(), Mode::Conversation);
                try {
                    m_list.run(turn);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "an error escaped for \"" << said << "\": " << e.what();
                    // Leaves the whole run, so the utterances after the failing one are not tried.
                    return;
                }
                // A failed ASSERT inside check returns from check only; the loop goes on with the
                // next utterance.
                check(said, before, repeat_before, m_calc, m_state, turn.handled());
            }
        });
    }

  private:
    testing::SimFixture m_fixture;
    CalcState m_calc;
    UtteranceState m_state;
    RuleList m_list{Mode::Conversation};
};

// Picks one of four kinds with equal chance: a fixed edge case, a small integer, a run of nines or
// a real number with six decimals. Some of the fixed texts are deliberately not plain numbers,
// such as "1e", "50%" and "5-3".
std::string random_number(std::mt19937& rng) {
    static const std::vector<std::string> fixed = {"0",
                                                   "-0",
                                                   "1e400",
                                                   "-1e400",
                                                   "1e-400",
                                                   "1e308",
                                                   "-1e308",
                                                   "inf",
                                                   "NaN",
                                                   "1.",
                                                   ".5",
                                                   "1,000",
                                                   "50%",
                                                   "5-3",
                                                   "1/3",
                                                   "1e",
                                                   "0.0625",
                                                   "7",
                                                   "-12",
                                                   "4.5e+3",
                                                   "123456789012345678",
                                                   "9223372036854775807"};
    std::uniform_int_distribution<int> kind(0, 3);
    switch (kind(rng)) {
        case 0:
            return fixed[std::uniform_int_distribution<std::size_t>(0, fixed.size() - 1)(rng)];
        case 1:
            return std::to_string(std::uniform_int_distribution<int>(-1000, 1000)(rng));
        case 2: {
            // The length straddles the limit of a double: 308 nines still fit, at about 1e308,
            // while 309 or more are beyond the largest finite value.
            std::string digits(std::uniform_int_distribution<int>(1, 400)(rng), '9');
            return digits;
        }
        default:
            return std::to_string(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    }
}

// Token soup from the calculator's own vocabulary, so that follow-ups and expressions fire.
std::string random_utterance(std::mt19937& rng) {
    // "\xc3" is the first byte of "÷" on its own, and "\xf0\x9f" is the start of a four-byte
    // character. The zero byte needs the count constructor, since the literal "\0" would convert
    // to an empty string.
    static const std::vector<std::string> words = {
        "x",        "÷",        "+",      "-",
        "*",        "/",        "now",    "no",
        "Now",      "No",       "then",   "divide",
        "divided",  "multiply", "add",    "subtract",
        "it",       "that",     "by",     "times",
        "Z",        "explain",  "\xff",   "\xc3",
        "\xf0\x9f", "",         "\t",     "x by",
        "÷ it",     "- -",      "+ that", std::string(1, '\0')};
    // A single space is listed three times to make it the likeliest join, 3 in 7. The empty join
    // glues tokens together, so that "7" and "-12" become "7-12".
    static const std::vector<std::string> joins = {" ", " ", " ", "  ", "", "\t", "\n"};
    // A length of 0 gives the empty utterance.
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> coin(0, 2);
    std::string out;
    for (int n = length(rng); n > 0; --n) {
        out += coin(rng) == 0
                   ? random_number(rng)
                   : words[std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(rng)];
        out += joins[std::uniform_int_distribution<std::size_t>(0, joins.size() - 1)(rng)];
    }
    return out;
}

// A follow-up phrase and an operand that is usually an integer, of any length.
std::string random_follow_up(std::mt19937& rng) {
    static const std::vector<std::string> phrases = {
        "now divide it by", "now ÷", "then divide", "now multiply it by", "No x", "then x it by",
        "now add",          "No +",  "then add",    "now subtract",       "No -", "then - it by"};
    std::string out =
        phrases[std::uniform_int_distribution<std::size_t>(0, phrases.size() - 1)(rng)];
    // One time in four a minus sign goes directly before the operand, so "-12" turns into "--12"
    // and "7" into "-7".
    out += std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? " -" : " ";
    return out + random_number(rng);
}

std::string random_bytes(std::mt19937& rng) {
    std::string out(std::uniform_int_distribution<int>(0, 64)(rng), '\0');
    // The value is drawn as an int because the standard distributions do not accept char as their
    // type; the cast then gives every byte value, zero included.
    for (auto& c : out) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    return out;
}

// Long inputs aim at recursion depth and running time, the short ones at the edges of double
// arithmetic: "1e308 x 10 - 1e308 x 10" is infinity minus infinity, and "5e-324 x 0.5" halves the
// smallest positive double. The order matters, as the follow-ups use the result kept before them.
std::vector<std::string> hostile_utterances() {
    const std::string digits(100'000, '9');
    std::string signs;
    for (int i = 0; i < 100'000; ++i) signs += "- ";
    // The text with a zero byte is given its length, 7, because construction from the bare literal
    // would stop after "5 ".
    return {
        "1 + 2",  // a result first, so that the follow-ups below have one to work from
        "5 " + signs + "3",
        std::string(200'000, '-') + " 5",
        std::string(200'000, '+') + "5 x 1",
        "now add " + digits,
        "now subtract -" + digits,
        "now multiply it by " + digits,
        "now divide it by " + digits,
        "now divide it by 1" + std::string(5000, '0'),
        "1" + std::string(400, '0') + " x 1",
        "0." + std::string(400, '0') + "1 x 1",
        digits + " + 1",
        "1e308 x 1e308",
        "1e308 x 10 - 1e308 x 10",
        "1e-320 / 1e10",
        "5e-324 x 0.5",
        "1e999999999999999999999 + 1",
        "1e-999999999999999999999 + 1",
        "inf - inf",
        "nan / nan",
        "0 ÷ 0",
        "-0 / -0",
        "1e308 x 10",
        "now add 1",
        "\xc3\xb7\xc3",
        "\xff\xfe x \xfd",
        std::string("5 \0 x 3", 7),
        std::string(50'000, 'x'),
        std::string(50'000, ' ') + "x",
        "x" + std::string(50'000, '\t'),
    };
}

bool has_calc_sign(const std::string& said) {
    // The search is by bytes and ignores word limits, so the "x" in "explain" and the minus in
    // "1e-400" count as signs too. "÷" needs both of its bytes; a lone "\xc3" does not match.
    for (const char* sign : {"+", "-", "*", "x", "/", "÷"})
        if (said.find(sign) != std::string::npos) return true;
    return false;
}

// Stricter than ==, which takes 0 and -0 as equal, and also usable for NaN, which == never finds
// equal to itself.
bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(CalculatorRules, SurviveRandomAndHostileUtterancesAndKeepTheirStateSound) {
    // The fixed seed repeats the same utterances on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(7);
    std::vector<std::string> utterances = hostile_utterances();
    for (int i = 0; i < 6000; ++i) utterances.push_back(random_utterance(rng));
    for (int i = 0; i < 2000; ++i) utterances.push_back(random_follow_up(rng));
    for (int i = 0; i < 2000; ++i) utterances.push_back(random_bytes(rng));
    utterances.push_back("1 + 2");
    // The second pass meets the state left by 10,000 random utterances, where the first one
    // started from an empty state.
    for (const auto& u : hostile_utterances()) utterances.push_back(u);

    int calculated = 0;
    int followed_up = 0;
    CalculatorRules rules;
    rules.run_all(utterances, [&](const std::string& said, const CalcState& before,
                                  const std::string& repeat_before, const CalcState& after,
                                  const UtteranceState& state, bool handled) {
        // Every utterance with an operator sign is handled, by a follow-up or the calculator.
        if (has_calc_sign(said)) {
            ASSERT_TRUE(handled) << said;
        }
        if (!after.for_next_calc) {
            // Once there is a result, no utterance may clear it, not even one whose own
            // calculation fails.
            ASSERT_FALSE(before.for_next_calc);
            return;
        }
        const double value = *after.for_next_calc;
        // A kept result is finite and already rounded to 3 decimals.
        ASSERT_TRUE(std::isfinite(value)) << said;
        ASSERT_TRUE(same_bits(value, round_to_3_decimals(value))) << said;
        // The first result counts as a change, and so does any difference in bits. Repeating "1 +
        // 2" while 3 is kept does not.
        const bool changed = !before.for_next_calc || !same_bits(*before.for_next_calc, value);
        if (changed) {
            ++calculated;
            // A new result must be the whole of the repeat text. A follow-up that replaced the
            // kept result and answered "Now it's ..." would therefore fail here.
            ASSERT_EQ(state.repeat, number_text(value)) << said;
        } else if (state.repeat != repeat_before) {
            ++followed_up;
            // rfind with position 0 looks at the start of the text only, which makes this a prefix
            // test.
            ASSERT_EQ(state.repeat.rfind("Now it's ", 0), 0u) << said;
        }
    });
    // The random utterances must actually reach both kinds of rule.
    EXPECT_GT(calculated, 100);
    EXPECT_GT(followed_up, 20);
}

}  // namespace
}  // namespace mavu::commands
