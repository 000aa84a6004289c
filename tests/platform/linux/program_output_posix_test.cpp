// Another program's standard output, started from an argument vector.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace mavu::platform::listening
