/*
 * Starts programs through posix_spawn and gathers their exit status. spawn settles on an absolute
 * path, asking find_program for a bare name, then prepares the child's arguments, folder, standard
 * streams, signals and process group before launching it. An ended child stays a zombie until it
 * is waited for, so a returned pid goes to either wait_for_exit or collect_in_background, once.
 */
#include "platform/linux/spawn_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace mavu::linux_backend {
namespace {

bool is_executable_file(const std::string& path) {
    struct stat st {};
    // Folders commonly carry the execute permission too, so the regular-file test is what keeps
    // them out.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Frees what posix_spawn needs set up, whichever way spawn() leaves.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

std::optional<std::string> find_program(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (name.front() == '/' && is_executable_file(name)) return name;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    // The fallback serves only an unset PATH. A PATH that is set but empty yields one empty entry,
    // which is passed over, so nothing is found.
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // For "/a:/b" (size 5) start goes 0, 3, 6 and the loop stops. The last entry has no colon
    // after it, so end falls back to the size.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        // An empty entry means the working folder to a shell; neither it nor a relative folder
        // may decide which program runs.
        if (dir.empty() || dir.front() != '/') continue;
        const std::string candidate = dir + "/" + name;
        if (is_executable_file(candidate)) return candidate;
    }
    return std::nullopt;
}

pid_t spawn(const std::vector<std::string>& argv) {
    return spawn(Launch{argv, {}, {}});
}

pid_t spawn(const Launch& launch) {
    const auto& argv = launch.argv;
    if (argv.empty() || argv.front().empty()) throw std::runtime_error("no program to start");
    // The file run and argv[0] may differ: the program still receives argv[0] as its own name.
    std::string program = launch.program.empty() ? argv.front() : launch.program;
    if (program.front() != '/') {
        // Refused here because find_program would also return nothing, and the message would then
        // wrongly speak of PATH.
        if (program.find('/') != std::string::npos)
            throw std::runtime_error("cannot start " + program + ": a relative path");
        const auto found = find_program(program);
        if (!found)
            throw std::runtime_error("cannot start " + program +
                                     ": not found in the folders of PATH");
        program = *found;
    }
    std::vector<char*> args;
    // posix_spawn takes non-const pointers but does not change the strings. They point into
    // launch.argv, which outlives the call, and the null entry marks the end.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    SpawnSetup setup;
    // The change of folder happens in the child, so the caller's own stays as it is. As program is
    // absolute by now, it does not affect which file runs.
    if (!launch.folder.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, launch.folder.c_str());
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    // The program gets default signal handling and an empty mask whatever the calling thread
    // had, and a process group of its own so that a Ctrl+C at the assistant's console does not
    // reach it.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    // Each attribute set above is ignored unless its flag is given here.
    posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, args.data(), environ);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (error != 0)
        throw std::runtime_error("cannot start " + argv.front() + ": " + std::strerror(error));
    return pid;
}

int wait_for_exit(pid_t pid) {
    int status = 0;
    pid_t r;
    // A signal handled by this thread can interrupt the wait with EINTR while the child still
    // runs, so it is repeated.
    do r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        throw std::runtime_error(std::string("cannot wait for a process: ") + std::strerror(errno));
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Signal 9 gives 137, which a caller cannot tell from a program that exited with 137 itself.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return status;
}

// The detached thread keeps the raw log pointer until the process ends, so a logger passed here
// must live at least that long. The name is moved into the thread and needs no such care.
void collect_in_background(pid_t pid, std::string what, platform::Logger* log) {
    std::thread([pid, what = std::move(what), log] {
        // An exception leaving a thread's function would end the whole assistant through
        // std::terminate, so a failed wait is only logged.
        try {
            const int status = wait_for_exit(pid);
            if (status != 0 && log)
                log->debug(what + " ended with status " + std::to_string(status));
        } catch (const std::exception& e) {
            if (log) log->debug(e.what());
        }
    }).detach();
}

}  // namespace mavu::linux_backend
