#pragma once

#include <string>

namespace mavu::platform {

/// How a command of the program's vocabulary is started. Either way the backend passes what it
/// runs as an argument vector; nothing reaches a shell command line.
enum class Via { Shell, Direct };
enum class Wait { ForExit, NoWait };

class Processes {
  public:
    virtual ~Processes() = default;
    /// Starts the command ("shutdown /s", "calc.exe", a program path). Returns the exit status
    /// when waiting, 0 otherwise. Throws when it cannot be started.
    virtual int run(Via via, const std::string& command, Wait wait) = 0;
};

}  // namespace mavu::platform
