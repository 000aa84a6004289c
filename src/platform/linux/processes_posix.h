#pragma once
// Processes on Linux: commands of the program's vocabulary mapped to programs installed here,
// everything started from an argument vector.

#include <string>
#include <vector>

#include "platform/logger.h"
#include "platform/processes.h"

namespace mavu::linux_backend {

/// The argument vector that runs the command here:
/// - a command of the vocabulary table ("shutdown /s", "calc.exe") becomes the first of its
///   programs that is installed;
/// - an existing file (a path written with "\" separators is tried with "/" too, a path in
///   double quotes without them) is one argument, whole and absolute: run itself when
///   executable, else handed to xdg-open (Via::Shell) so that the application associated with
///   it opens it; Via::Direct runs it either way.
/// Anything else is refused: a recorded path or a spoken word never picks the program to run.
/// Throws std::runtime_error for such a command and when a vocabulary command has no installed
/// program.
std::vector<std::string> command_argv(platform::Via via, const std::string& command);

class PosixProcesses final : public platform::Processes {
  public:
    /// log receives a line when a process not waited for ends with a non-zero status.
    explicit PosixProcesses(platform::Logger* log = nullptr) : m_log(log) {}
    /// Wait::NoWait returns 0 at once; the process is collected in the background.
    int run(platform::Via via, const std::string& command, platform::Wait wait) override;

  private:
    platform::Logger* m_log;
};

}  // namespace mavu::linux_backend
