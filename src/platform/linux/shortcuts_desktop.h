#pragma once
// Shortcuts as freedesktop.org launchers (".desktop" files).

#include <string>

#include "platform/desktop.h"

namespace mavu::linux_backend {

/// Where launchers go on this desktop.
struct LauncherFolders {
    std::string applications;  ///< the applications menu: $XDG_DATA_HOME/applications
    std::string autostart;     ///< started at logon: $XDG_CONFIG_HOME/autostart
};

/// The folders of the running user, from the XDG variables or their defaults under $HOME.
LauncherFolders user_launcher_folders();

/// The path of the running executable.
std::string running_executable();

/// Writes a launcher for a shortcut of the program's vocabulary. The link's folder is mapped:
/// the Start menu's Programs folder to the applications menu, its Startup folder to autostart,
/// any other folder (the Desktop) stays as it is; the link's ".lnk" becomes ".desktop". The
/// assistant's own Windows program name as target becomes the running executable; the target's
/// folder is the launcher's working folder. Existing launchers are replaced. Throws
/// std::runtime_error when the file cannot be written.
class DesktopShortcutWriter final : public platform::ShortcutWriter {
  public:
    explicit DesktopShortcutWriter(LauncherFolders folders,
                                   std::string executable = running_executable())
        : m_folders(std::move(folders)), m_executable(std::move(executable)) {}
    void write(const std::string& link, const std::string& target) override;

  private:
    LauncherFolders m_folders;
    std::string m_executable;
};

/// The text of a launcher that starts program (quoted for the Exec key) in folder.
std::string desktop_entry(const std::string& name, const std::string& program,
                          const std::string& folder);

}  // namespace mavu::linux_backend
