#pragma once
// Shortcuts as Windows shell links (".lnk" files).

#include <string>

#include "platform/desktop.h"
#include "platform/paths.h"

namespace mavu::platform::win {

/// The path of the running program (GetModuleFileNameW), UTF-8.
std::string running_executable();

/// Writes shell links through IShellLinkW and IPersistFile: the target, the target's folder as
/// the working folder, a normal window; no arguments, icon, hot key or description. Paths may
/// be written with "/" or "\". The assistant's own Windows program name as the target's file
/// name ("...\Mavu - Dozev Zavar Zavodedir.exe") becomes the running executable, so that the
/// link starts this program whatever its file is called, and its working folder is the user's
/// own (`working_folder`, created when missing): the installed program's folder is not the
/// user's to write, and the log file lives in the working folder. An empty `working_folder`
/// keeps the executable's folder. An existing link is replaced; the
/// link's folder must exist. Throws OsError naming the failing call. COM is set up on the
/// calling thread for the call, so any thread may write.
class LnkShortcutWriter final : public platform::ShortcutWriter {
  public:
    explicit LnkShortcutWriter(
        std::string executable = running_executable(),
        std::string working_folder = user_working_folder(process_environment))
        : m_executable(std::move(executable)), m_working_folder(std::move(working_folder)) {}
    void write(const std::string& link, const std::string& target) override;

  private:
    std::string m_executable;
    std::string m_working_folder;
};

}  // namespace mavu::platform::win
