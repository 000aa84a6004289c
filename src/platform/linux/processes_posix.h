#pragma once
// Processes on Linux: commands of the program's vocabulary mapped to programs installed here,
// everything started from an argument vector.

#include <string>
#include <vector>

#include "platform/linux/power_logind.h"
#include "platform/logger.h"
#include "platform/processes.h"

namespace mavu::linux_backend {

/// The program and arguments of a desktop entry's Exec key (Desktop Entry rules): the value's
/// string escapes resolved, arguments split at blanks, double-quoted arguments with \", \`,
/// \$ and \\ escapes, field codes (%f, %U, ...) removed and %% made %. Empty when the file
/// has no Exec key in its [Desktop Entry] group.
std::vector<std::string> desktop_entry_exec(const std::string& file);

/// How long a program started with Wait::Started has to fail before it counts as opened.
inline constexpr double k_start_grace_seconds = 2.0;

/// The argument vector that runs the command here:
/// - a command of the vocabulary table ("calc.exe") becomes the first of its programs that is
///   installed (the power commands are scheduled by PosixProcesses::run, not run);
/// - an existing file (a path written with "\" separators is tried with "/" too, a path in
///   double quotes without them) is one argument, whole and absolute: a desktop entry
///   (".desktop") runs its Exec line; another file runs itself when executable, else handed to
///   xdg-open (Via::Shell) so that the application associated with it opens it; Via::Direct runs it
///   either way.
/// Anything else is refused: a recorded path or a spoken word never picks the program to run.
/// Throws std::runtime_error for such a command and when a vocabulary command has no installed
/// program.
std::vector<std::string> command_argv(platform::Via via, const std::string& command);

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
