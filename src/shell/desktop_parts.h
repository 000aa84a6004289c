#pragma once
// The shell parts of a real desktop that need no toolkit: the console is standard output, the
// working directory is the process's own.

#include "shell/shell_parts.h"

namespace mavu::shell {

class StdConsole final : public Console {
  public:
    void print(const std::string& text) override;
};

class CurrentDirectory final : public WorkingDirectory {
  public:
    std::vector<std::string> entries() override;
    /// The working directory, the system's separator and the name.
    std::string path_of(const std::string& name) override;
};

}  // namespace mavu::shell
