/*
 * Feeds scripts held in strings to simulate() and checks its status, its trace and its error text.
 * Each call of run has streams of its own, so two runs share no input or output. A malformed
 * script must give status 2, an error naming the script and line, and an empty trace. A good one
 * gives 0 and a trace whose last line is the end record.
 */
#include "shell/simulate.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace mavu {
namespace {

struct Result {
    int status;
    std::string out, err;
};

Result run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = simulate(in, "s.sim", out, err);
    return {status, out.str(), err.str()};
}

bool ends_with(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned: a tail of 5 on a text of 3
    // would wrap, and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(SimulateTest, MalformedScriptExitsTwoWithTheLineAndNoTrace) {
    const auto r = run("hear hello\nhear again\nbogus line\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "mavu: s.sim:3: unknown directive 'bogus'\n");
    // A directive with control characters in it is written out with them escaped.
    EXPECT_EQ(run("\x1b[31mred x\n").err, "mavu: s.sim:1: unknown directive '\\x1B[31mred'\n");
    // The two good lines before the bad third one must leave no trace either.
    EXPECT_EQ(r.out, "");
}

TEST(SimulateTest, AdvancesPastWhatVirtualTimeCountsAreAScriptError) {
    const auto once = run("hear hello\nadvance 5e12\nadvance 5e12\n");
    EXPECT_EQ(once.status, 2);
    EXPECT_EQ(once.err, "mavu: s.sim:2: advance takes at most 1000000000 seconds\n");
    EXPECT_EQ(once.out, "");
    const auto together = run("advance 1e9\nhear hello\nadvance 1\n");
    EXPECT_EQ(together.status, 2);
    EXPECT_EQ(together.err,
              "mavu: s.sim:3: the script's advances add up to more than 1000000000 seconds\n");
    const auto nan = run("advance nan\n");
    EXPECT_EQ(nan.status, 2);
    EXPECT_EQ(nan.err, "mavu: s.sim:1: advance's seconds must be a number, not 'nan'\n");
}

TEST(SimulateTest, SameScriptSameTrace) {
    const std::string script =
        "session Music\nhear Mavu say one\nfail request down\nfail request down\nfail timeout "
        "slow\n"
        "hear Mavu remember my keys\nadvance 3600\nhear you remembered\n";
    const auto a = run(script);
    const auto b = run(script);
    EXPECT_EQ(a.status, 0);
    // Equal traces also carry the ending check below over to b.
    EXPECT_EQ(a.out, b.out);
    EXPECT_TRUE(ends_with(a.out, "\tend\n"));
}

TEST(SimulateTest, AnyUtteranceKeepsTheLoopRunning) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(42);
    std::string random_bytes;
    for (int i = 0; i < 4000; ++i) {
        char c = static_cast<char>(rng() % 256);
        // A line break would cut the utterance, leaving its rest to be read as a directive.
        if (c == '\n' || c == '\r') c = 'x';
        random_bytes += c;
    }
    const std::string utterances[] = {
        "",
        std::string(10000, 'a'),
        "Mavu say " + std::string(10000, 'z'),
        "Mavu say \xff\xfe\xc3",
        "say 😀🎉 héllo wörld 你好",
        "\xed\xa0\x80 surrogate",
        "remember " + random_bytes,
        "Mavu write " + random_bytes,
        "Mavu " + random_bytes,
        "you remembered",
        "repeat",
    };
    std::string script;
    for (const auto& u : utterances) script += "hear " + u + "\n";
    script += "dump\n";
    const auto r = run(script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ends_with(r.out, "\tend\n"));
    EXPECT_NE(r.out.find("\tstate\tw=1\t"), std::string::npos);
}

}  // namespace
}  // namespace mavu
