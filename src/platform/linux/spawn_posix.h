#pragma once
// Starting programs from an argument vector, never through a shell.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/logger.h"

namespace mavu::linux_backend {

/// The full path of an executable program: name itself when it is an absolute path, else the
/// first match in PATH's absolute folders (empty and relative entries such as "." are passed
/// over, so the working folder never supplies a program). Nothing when there is none, and for
/// a relative path with a "/".
std::optional<std::string> find_program(const std::string& name);

/// A program to start.
struct Launch {
    std::vector<std::string> argv;  ///< the arguments exactly as the program receives them
    std::string program;            ///< the file run, an absolute path; empty: argv[0]
    std::string folder;             ///< the program's working folder; empty: the caller's
};

/// Starts the program (argv[0] looked up as find_program does when no program is named) with
/// the arguments exactly as given, standard input and output on /dev/null, in a process group
/// of its own. Returns its process id. Throws std::runtime_error when it cannot be started: not
/// found, a relative path, or a working folder it cannot enter.
pid_t spawn(const Launch& launch);
pid_t spawn(const std::vector<std::string>& argv);

/// Waits for the process to end. Returns its exit status, or 128 + the signal that ended it.
int wait_for_exit(pid_t pid);

/// Collects the process on a background thread when it ends; a non-zero status is logged at
/// debug level (log may be null) with what as the program's name.
void collect_in_background(pid_t pid, std::string what, platform::Logger* log);

}  // namespace mavu::linux_backend
