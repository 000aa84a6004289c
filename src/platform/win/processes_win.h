#pragma once
// Processes on Windows: the program's fixed commands mapped to the system's programs, files
// and addresses opened as the shell opens them, everything started from an argument vector.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace mavu::platform::win {

/// How long a program started with Wait::Started has to fail before it counts as opened.
inline constexpr double k_start_grace_seconds = 2.0;

/// The command line that hands argv to a program that splits it as the Microsoft C runtime
/// does (CommandLineToArgvW and every program built with it): argv[0] in double quotes; each
/// other argument as it is when it is not empty and holds no blank, tab, line break or double
/// quote, else in double quotes with each quote escaped and the backslashes before a quote (or
/// before the closing quote) doubled. Nothing else is special: & | ^ % < > ! reach the program
/// as they are, because no command interpreter reads the line.
std::wstring command_line(const std::vector<std::string>& argv);

/// A program of the system and the arguments it gets.
struct ProgramStart {
    std::wstring program;           ///< absolute path of the file run
    std::vector<std::string> argv;  ///< argv[0] included
};

/// What a fixed command of the program's vocabulary runs: "shutdown /s" and "shutdown /r" the
/// system's shutdown.exe with that option, "calc.exe" the system's calculator, each from the
/// system folder (never found through PATH or the working folder). Nothing for any other text.
std::optional<ProgramStart> vocabulary_program(const std::string& command);

/// A started process, or none (a file the shell handed to a program that was already
/// running). Owns its handle.
class Process {
  public:
    Process() = default;
    explicit Process(HANDLE handle) : m_handle(handle) {}
    /// ForExit: its exit status once it has ended. Started: its exit status when it ends within
    /// grace_seconds, else 0. NoWait: 0 at once. 0 for no process.
    int wait(Wait wait, double grace_seconds = k_start_grace_seconds) const;

  private:
    struct Closer {
        void operator()(HANDLE handle) const { CloseHandle(handle); }
    };
    std::unique_ptr<void, Closer> m_handle;
};

/// Starts program (an absolute path) with the arguments exactly as given, without a console
/// window and without this process's handles, in the current folder. Throws OsError naming the
/// program when it cannot be started.
Process start_program(const std::wstring& program, const std::vector<std::string>& argv);

/// Opens the file or folder (an absolute path) or the address with the shell, as a double click
/// would (ShellExecuteExW, its default verb); a program starts in its own folder. COM is set up
/// on the calling thread for the call. Throws OsError with the shell's reason when it cannot.
Process open_with_shell(const std::wstring& target);

/// Starts the command of the program's vocabulary:
/// - a fixed command (vocabulary_program) runs its system program directly, whichever Via;
/// - anything else is the path of an existing file, in double quotes or not, written with "/"
///   or "\" (the walk's "/Users\me\film.mkv" is on the current drive): Via::Shell opens it as a
///   double click would (a film in its player, a shortcut's target, a program itself);
///   Via::Direct runs it as a program with no arguments.
/// Text that is neither is refused: no command interpreter or search ever reads it.
/// Wait as Process::wait says. Throws OsError when the file is not there or cannot be started
/// or opened.
class WinProcesses final : public platform::Processes {
  public:
    explicit WinProcesses(double grace_seconds = k_start_grace_seconds)
        : m_grace_seconds(grace_seconds) {}
    int run(platform::Via via, const std::string& command, platform::Wait wait) override;

  private:
    double m_grace_seconds;
};

}  // namespace mavu::platform::win
