#pragma once
// Shortcuts as Windows shell links (".lnk" files).

#include <string>

#include "platform/desktop.h"

namespace mavu::platform::win {

/// The path of the running program (GetModuleFileNameW), UTF-8.
std::string running_executable();

/// Writes shell links through IShellLinkW and IPersistFile: the target, the target's folder as
/// the working folder, a normal window; no arguments, icon, hot key or description. Paths may
/// be written with "/" or "\". The assistant's own Windows program name as the target's file
/// name ("...\Mavu - Dozev Zavar Zavodedir.exe") becomes the running executable, so that the
/// link starts this program whatever its file is called. An existing link is replaced; the
/// link's folder must exist. Throws OsError naming the failing call. COM is set up on the
/// calling thread for the call, so any thread may write.
class LnkShortcutWriter final : public platform::ShortcutWriter {
  public:
    explicit LnkShortcutWriter(std::string executable = running_executable())
        : m_executable(std::move(executable)) {}
    void write(const std::string& link, const std::string& target) override;

  private:
    std::string m_executable;
};

}  // namespace mavu::platform::win
