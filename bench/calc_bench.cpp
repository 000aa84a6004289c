// Prints how long the calculator's arithmetic takes on ordinary and on hostile utterances
// (long digit runs, deep sign chains, huge operands), in microseconds per call.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/calc_math.h"

namespace {

using mavu::commands::FollowUp;

// The name is what the table prints, since a text can run to 100,000 digits or signs.
struct Case {
    std::string name;
    std::string text;
};

// The mean over all rounds, with the loop's own cost included; rounds must be above zero, as it is
// the divisor.
template <typename Body>
double microseconds_per_call(int rounds, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) body();
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

// sign_chain(2) gives "5 - - 3".
std::string sign_chain(int signs) {
    std::string out = "5 ";
    for (int i = 0; i < signs; ++i) out += "- ";
    return out + "3";
}

}  // namespace

int main() {
    const std::vector<Case> expressions = {
        {"12 x 4 + 3", "12 x 4 + 3"},
        {"0.1 + 0.2", "0.1 + 0.2"},
        {"100 numbers",
         [] {
             std::string s = "1";
             for (int i = 0; i < 99; ++i) s += " x 1.5 + 2";
             return s;
         }()},
        {"10k-digit number", std::string(10'000, '9') + " + 1"},
        {"100k-sign chain", sign_chain(100'000)},
    };
    std::printf("%-24s %12s\n", "expression", "us per call");
    for (const auto& c : expressions) {
        // The chain of 99 steps is 1 + 99 * 10 = 991 characters, just under the limit, so it still
        // gets 20000 rounds; only the two huge texts get 20.
        const int rounds = c.text.size() > 1000 ? 20 : 20000;
        const double us =
            microseconds_per_call(rounds, [&] { (void)mavu::commands::calculate(c.text); });
        std::printf("%-24s %12.3f\n", c.name.c_str(), us);
    }

    // Here last stands for the earlier result that the operand is applied to. The operands of
    // 10,000 digits and more lie far beyond the largest double, about 1.8e308.
    const struct {
        const char* name;
        FollowUp op;
        double last;
        std::string operand;
    } follow_ups[] = {
        {"add 1", FollowUp::Add, 15.0, " 1"},
        {"divide by 4", FollowUp::Divide, 15.0, " 4"},
        {"1e300 x 10k digits", FollowUp::Multiply, 1e300, std::string(10'000, '7')},
        {"add 100k digits", FollowUp::Add, 15.0, std::string(100'000, '9')},
        {"1e308 / 100k digits", FollowUp::Divide, 1e308, std::string(100'000, '3')},
    };
    std::printf("%-24s %12s\n", "follow-up", "us per call");
    for (const auto& c : follow_ups) {
        // Operands are either two characters or at least 10,000, so the limit splits them cleanly.
        const int rounds = c.operand.size() > 1000 ? 5 : 20000;
        const double us = microseconds_per_call(
            rounds, [&] { (void)mavu::commands::follow_up_text(c.op, c.last, c.operand); });
        std::printf("%-24s %12.3f\n", c.name, us);
    }
}
