// Another program's standard output, started from an argument vector.

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/listening/program_output.h"

namespace mavu::platform::listening {
namespace {

TEST(ProgramOutput, ArgumentsReachTheProgramAsTheyAre) {
    // A shell would expand the pattern and the variable and run the command after the ";".
    EXPECT_EQ(program_output({"printf", "%s|", "one two", "*", "$HOME; echo no"}),
              "one two|*|$HOME; echo no|");
    EXPECT_EQ(program_output({"cat"}), "");  // standard input is empty, not the test's own
}

TEST(ProgramOutput, FailuresNameTheProgram) {
    struct Case {
        std::vector<std::string> argv;
        const char* said;
    };
    for (const auto& c : {Case{{"mavu-no-such-program"}, "mavu-no-such-program cannot be started"},
                          Case{{"false"}, "false failed"}, Case{{}, "no program to run"}}) {
        try {
            program_output(c.argv);
            ADD_FAILURE() << c.said;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.said);
        }
    }
}

// The training's programs print pages of progress: into a log of their own, not the terminal.
TEST(RunProgram, WhatItPrintsGoesToTheLogAndAStepThatHangsIsEnded) {
    const auto log = std::filesystem::temp_directory_path() /
                     ("mavu-run-program-" + std::to_string(::getpid()) + ".log");
    run_program({"sh", "-c", "echo out; echo err >&2", "$HOME; echo no"}, log.string(),
                std::chrono::seconds(10));
    std::ifstream in(log);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "out\nerr\n");
    struct Case {
        std::vector<std::string> argv;
        const char* said;
    };
    for (const auto& c :
         {Case{{"sleep", "30"}, "sleep did not end within 300 ms"},
          Case{{"false"}, "false failed (its log: "},
          Case{{"mavu-no-such-program"}, "mavu-no-such-program cannot be started"}}) {
        const auto start = std::chrono::steady_clock::now();
        try {
            run_program(c.argv, log.string(), std::chrono::milliseconds(300));
            ADD_FAILURE() << c.said;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.said, 0), 0u) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.said;
    }
    std::filesystem::remove(log);
}

}  // namespace
}  // namespace mavu::platform::listening
