#pragma once

#include <string>

namespace mavu::platform {

/// How a command of the program's vocabulary is started. Either way the backend passes what it
/// runs as an argument vector; nothing reaches a shell command line.
enum class Via { Shell, Direct };
/// ForExit waits for the process to end. Started waits a short grace period only: a program
/// with a window counts as opened when it has started and has not failed within it.
enum class Wait { ForExit, NoWait, Started };

class Processes {
  public:
    virtual ~Processes() = default;
    /// Starts the command ("shutdown /s", "calc.exe", a program path). Returns the exit status
    /// when waiting for the exit; with Wait::Started the exit status when the process ended
    /// within the grace period, else 0; 0 without waiting. Throws when it cannot be started.
    virtual int run(Via via, const std::string& command, Wait wait) = 0;
};

}  // namespace mavu::platform
