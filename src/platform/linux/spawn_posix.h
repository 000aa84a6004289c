#pragma once
// Starting programs from an argument vector, never through a shell.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/logger.h"

namespace mavu::linux_backend {

/// The full path of an executable program: name itself when it holds a "/", else the first
/// match along PATH. Nothing when there is none.
std::optional<std::string> find_program(const std::string& name);

/// Starts argv[0] (searched along PATH when it holds no "/") with the arguments exactly as
/// given, standard input and output on /dev/null, in a process group of its own. Returns its
/// process id. Throws std::runtime_error when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv);

/// Waits for the process to end. Returns its exit status, or 128 + the signal that ended it.
int wait_for_exit(pid_t pid);

/// Collects the process on a background thread when it ends; a non-zero status is logged at
/// debug level (log may be null) with what as the program's name.
void collect_in_background(pid_t pid, std::string what, platform::Logger* log);

}  // namespace mavu::linux_backend
