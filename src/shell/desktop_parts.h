#pragma once
// The shell parts of a real desktop that need no toolkit: the console is standard output, the
// working directory is the process's own.

#include "shell/shell_parts.h"

namespace mavu::shell {

class StdConsole final : public Console {
  public:
    void print(const std::string& text) override;
};

/// The folder the pictures are looked for in: the working directory, as always, when it holds
/// any of the four pictures; otherwise the installed data folder (share/mavu beside the folder of
/// the executable) when it exists, so that the program started from a menu finds them.
class CurrentDirectory final : public WorkingDirectory {
  public:
    /// folder: empty for the choice above.
    explicit CurrentDirectory(std::string folder = {});
    std::vector<std::string> entries() override;
    /// The folder's absolute path, the system's separator and the name.
    std::string path_of(const std::string& name) override;

  private:
    std::string m_folder;
};

/// The working directory when it holds any of the four pictures, else the installed data folder
/// (platform::installed_data_folder) when that holds one, else the working directory.
std::string picture_folder();

}  // namespace mavu::shell
