/*
 * Runs a program from an argument vector with its input at /dev/null and turns any failure into a
 * std::runtime_error that names it. One entry point collects standard output through a pipe and
 * waits as long as the program takes; the other sends output and errors to a log file and kills
 * the program at a time limit. Both prepare the child's descriptors as file actions, which the
 * shared helper consumes, and both reap the child they started.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "platform/listening/program_output.h"

extern char** environ;

namespace mavu::platform::listening {
namespace {

// Starts the program with the file actions, never through a shell; the actions are destroyed.
// -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t& actions) {
    std::vector<char*> args;
    // The pointers borrow argv's strings, which outlive the call; the cast only meets the C
    // signature.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // A name without a slash is looked up in PATH. The result is an error number, not -1 with
    // errno.
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

}  // namespace

std::string program_output(const std::vector<std::string>& argv) {
    if (argv.empty()) throw std::runtime_error("no program to run");
    const std::string& name = argv.front();
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error(name + ": no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const pid_t pid = spawn(argv, actions);
    // While this process holds a write end, the read below would never see end of file.
    close(out[1]);
    std::string text;
    if (pid > 0) {
        char buf[512];
        // Drained before waitpid: a child with more output than the pipe holds would block on
        // writing and never exit.
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // Must precede waitpid, where -1 would mean any child.
    if (pid < 0) throw std::runtime_error(name + " cannot be started");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(name + " failed");
    return text;
}

void run_program(const std::vector<std::string>& argv, const std::string& log_path,
                 std::chrono::milliseconds limit) {
    if (argv.empty()) throw std::runtime_error("no program to run");
    const std::string& name = argv.front();
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) throw std::runtime_error(name + ": cannot write its log " + log_path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicates lose O_CLOEXEC, so they survive into the program while the original closes.
    // They share one file offset, so output and errors don't overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, log, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
    const pid_t pid = spawn(argv, actions);
    close(log);
    if (pid < 0) throw std::runtime_error(name + " cannot be started");
    // Polled, so that no signal handler of the process's is needed.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        // Checked after waitpid, so even a zero limit gets one look at the child.
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Blocks only until the kill takes effect, and leaves no zombie.
            waitpid(pid, &status, 0);
            // 1500 reads "1500 ms", 2000 reads "2 s".
            const auto ms = limit.count();
            throw std::runtime_error(
                name + " did not end within " +
                (ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(name + " failed (its log: " + log_path + ")");
}

}  // namespace mavu::platform::listening
