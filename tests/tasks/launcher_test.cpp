/*
 * Runs open_path inside the simulated harness with a fake process service in place of the real
 * one. Each row dictates an exit status or a failure to start, and the fake keeps the command,
 * shell choice and wait mode for checking after the run.
 */
#include "tasks/launcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "support/sim_harness.h"

namespace mavu::tasks {
namespace {

// Gives the status it is told, or fails to start anything when it has none; keeps the call.
class FakeProcesses final : public platform::Processes {
  public:
    explicit FakeProcesses(std::optional<int> status) : m_status(status) {}
    int run(platform::Via via, const std::string& command, platform::Wait wait) override {
        shell = via == platform::Via::Shell;
        this->command = command;
        this->wait = wait;
        // The call is recorded before the throw, so the checks on command and wait mode hold for
        // the rows that cannot start as well.
        if (!m_status) throw std::runtime_error("cannot start");
        return *m_status;
    }
    bool shell = false;
    std::string command;
    platform::Wait wait = platform::Wait::NoWait;

  private:
    std::optional<int> m_status;
};

TEST(OpenPath, RunsThePathAsOneQuotedArgumentAndGivesItsStatus) {
    struct Case {
        std::optional<int> status;  // none: the process cannot be started
        platform::Wait wait;
        int result;
    };
    const Case cases[] = {
        {0, platform::Wait::ForExit, 0},
        {2, platform::Wait::ForExit, 2},
        {0, platform::Wait::Started, 0},
        {std::nullopt, platform::Wait::ForExit, 1},
        {std::nullopt, platform::Wait::Started, 1},
    };
    for (const auto& c : cases) {
        testing::SimHarness h;
        FakeProcesses processes(c.status);
        h.sim().services().processes = &processes;
        // No row expects -1, so a run that never assigned a result would fail the comparison.
        int result = -1;
        h.run([&] { result = open_path(h.services(), "/home/me/a film; rm -rf x.mp4", c.wait); });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(processes.shell);
        // The spaces and the semicolon stay inside one pair of double quotes, so the shell reads a
        // single argument and not a second command.
        EXPECT_EQ(processes.command, "\"/home/me/a film; rm -rf x.mp4\"");
        EXPECT_EQ(processes.wait, c.wait);
    }
}

}  // namespace
}  // namespace mavu::tasks
