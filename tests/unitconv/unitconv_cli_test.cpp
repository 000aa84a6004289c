// The unitconv program, run as a process: arguments in, answer, usage or error out.

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is passed on so that the child gets the same
// environment as the test.
extern char** environ;

namespace {

// A status of -1 means the program did not start or did not exit normally, which no expected
// status matches.
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts the program with an argument vector (no shell) and collects both streams.
Finished run_unitconv(const std::vector<std::string>& args) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in the order they are added: the write ends become its
    // standard output and error, then the read ends, which only the parent uses, are closed.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    std::vector<std::string> argv_text = {UNITCONV_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into argv_text, which must not change or go away before the spawn. The
    // list has to end with a null pointer.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, UNITCONV_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must be closed before reading. While one is open the pipe never
    // reports its end, even after the child has exited.
    close(out_pipe[1]);
    close(err_pipe[1]);
    Finished run;
    if (spawned != 0) return run;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open_streams = 2;
    // Both streams are watched together, so the child cannot block on one full pipe while the
    // parent waits on the other. Ten seconds without any event end the reading.
    while (open_streams > 0 && poll(fds, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            // POLLHUP has to count as ready too: once the writer is gone and the pipe is empty, it
            // may be the only event, and the read that follows returns 0 and closes the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished stream drops out while the other
                // is still read.
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    int wstatus = 0;
    // Waits only after the output has been read, and collects the child's exit status.
    waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return run;
}

// Standard output is compared in full, standard error only by its beginning; an empty err_start
// demands that nothing at all was written there.
struct CliCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err_start;
};

TEST(UnitconvCli, ConvertsPrintsUsageOrFails) {
    // Words given separately or as one argument lead to the same request. "-40" is taken as part
    // of the request and not as an option, and is answered for 40: 40 × 9/5 + 32 = 104. The status
    // is 0 for an answer or the usage text, 1 when nothing converts and 2 for an unknown option.
    const CliCase cases[] = {
        {{"42", "km", "to", "miles"}, 0, "42 kilometers = 26.0976 miles\n", ""},
        {{"42 km to miles"}, 0, "42 kilometers = 26.0976 miles\n", ""},
        {{"how", "many", "miles", "in", "42", "km"}, 0, "42 kilometers = 26.0976 miles\n", ""},
        {{"-40", "c", "to", "f"}, 0, "40°C = 104°F\n", ""},
        {{"--", "-40", "c", "to", "f"}, 0, "40°C = 104°F\n", ""},
        {{"1,5", "km", "to", "m"}, 0, "1.5 kilometers = 1500 meters\n", ""},
        {{}, 0, "\nUsage: unitconv <expression>\n   ej: unitconv 42 km to miles\n", ""},
        {{"5", "m", "to", "y"}, 1, "", "unitconv: no conversion found for '5 m to y'"},
        {{"1e400", "km"}, 1, "", "unitconv: no conversion found for '1e400 km'"},
        {{""}, 1, "", "unitconv: no conversion found for ''"},
        {{"--bogus", "5", "km"}, 2, "", "The following argument was not expected: --bogus"},
    };
    for (const auto& c : cases) {
        std::string label;
        // The brackets show where each argument ends, which tells "[42 km to miles]" from the same
        // words given one by one.
        for (const auto& a : c.args) label += "[" + a + "]";
        const Finished run = run_unitconv(c.args);
        EXPECT_EQ(run.status, c.status) << label;
        EXPECT_EQ(run.out, c.out) << label;
        if (c.err_start.empty()) {
            EXPECT_EQ(run.err, "") << label;
        } else {
            EXPECT_TRUE(run.err.starts_with(c.err_start)) << label << ": " << run.err;
        }
    }
}

TEST(UnitconvCli, DebugTracesEveryStepOnStandardError) {
    const Finished run = run_unitconv({"--debug", "5", "m", "to", "y"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(
        run.err.starts_with("DEBUG:unitconv:Input: '5 m to y'\n"
                            "DEBUG:unitconv:Preconverted: '5 m to y'\n"
                            "DEBUG:unitconv:Number: 5  (limit=(0, 1))\n"
                            "DEBUG:unitconv:Tokens found: ['m', 'to', 'y']\n"
                            "DEBUG:unitconv:Tokens filtered: ['m', 'y']\n"
                            "DEBUG:unitconv:Token selector: from=m to=y\n"
                            "DEBUG:unitconv:OOPS, no matching units\n"))
        << run.err;

    // The flag also works after the request. No target unit is named, so the program picks miles
    // itself: 100 / 1.609344 = 62.1371.
    const Finished answered = run_unitconv({"100", "km", "--debug"});
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.out, "100 kilometers = 62.1371 miles\n");
    EXPECT_NE(answered.err.find("DEBUG:unitconv:Suggesting 2nd unit: 'mile'\n"), std::string::npos)
        << answered.err;
}

TEST(UnitconvCli, HelpListsTheDebugFlag) {
    const Finished run = run_unitconv({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--debug"), std::string::npos) << run.out;
}

}  // namespace
