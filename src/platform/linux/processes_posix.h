#pragma once
// Processes on Linux: commands of the program's vocabulary mapped to programs installed here,
// everything started from an argument vector.

#include <string>
#include <vector>

#include "platform/linux/power_logind.h"
#include "platform/linux/spawn_posix.h"
#include "platform/logger.h"
#include "platform/processes.h"

namespace mavu::linux_backend {

/// What starting a desktop entry needs from its [Desktop Entry] group (Desktop Entry rules).
/// Localised keys (Exec[de]) are keys of their own and never read as these.
struct DesktopEntry {
    /// Exec: the value's string escapes resolved, arguments split at blanks, double-quoted
    /// arguments with \", \`, \$ and \\ escapes, field codes (%f, %U, ...) removed and %% made
    /// %. Empty without an Exec key.
    std::vector<std::string> exec;
    std::string try_exec;   ///< TryExec, escapes resolved; empty without it
    std::string folder;     ///< Path, the working folder, escapes resolved; empty without it
    bool hidden = false;    ///< Hidden=true: the entry counts as absent
    bool terminal = false;  ///< Terminal=true: the program runs in a terminal emulator
};

/// Reads the desktop entry file; an unreadable file reads as an entry without keys.
DesktopEntry read_desktop_entry(const std::string& file);

/// How long a program started with Wait::Started has to fail before it counts as opened.
inline constexpr double k_start_grace_seconds = 2.0;

/// How the command starts here. Via makes no difference on Linux: a file is run only where
/// programs are kept (trusted_places.h), whichever way it is asked for.
/// - a command of the vocabulary table ("calc.exe") becomes the first of its programs that is
///   installed (the power commands are scheduled by PosixProcesses::run, not run);
/// - an existing file (a path written with "\" separators is tried with "/" too, a path in
///   double quotes without them), whole and absolute:
///   - a desktop entry (".desktop") in a trusted applications folder runs its Exec program
///     (an absolute path, or a bare name found in PATH's absolute folders) with its arguments,
///     in its Path folder and, with Terminal=true, inside the desktop's terminal emulator; a
///     hidden entry, one whose TryExec program is not installed, and one elsewhere are
///     refused;
///   - an executable program in a trusted program folder runs itself (the real file, links
///     resolved; argv[0] is the path as given);
///   - anything else (a film, a song, a program found anywhere else) is handed to xdg-open, so
///     that the application the desktop associates with it opens it: it is never executed.
/// Anything else is refused: a recorded path or a spoken word never picks the program to run.
/// Throws std::runtime_error for such a command, for a refused desktop entry and when a
/// vocabulary command or a desktop entry has no installed program (or terminal).
Launch command_launch(const std::string& command);

class PosixProcesses final : public platform::Processes {
  public:
    /// log receives a line when a process not waited for ends with a non-zero status.
    explicit PosixProcesses(platform::Logger* log = nullptr) : m_log(log) {}
    /// How the power commands announce their grace period (a desktop notification); none
    /// when unset.
    void set_announcer(Announce announce) { m_announce = std::move(announce); }
    /// "shutdown /s" and "shutdown /r" schedule the power-off or restart after the grace
    /// period (schedule_power) and return 0 at once; failing that they throw.
    /// Wait::NoWait returns 0 at once; the process is collected in the background. Wait::Started
    /// returns the exit status when the process ends within k_start_grace_seconds, else 0 (the
    /// process is then collected in the background).
    int run(platform::Via via, const std::string& command, platform::Wait wait) override;

  private:
    platform::Logger* m_log;
    Announce m_announce;
};

}  // namespace mavu::linux_backend
