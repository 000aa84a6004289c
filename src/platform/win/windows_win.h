#pragma once
// The window search of start-up and exit: the top-level windows whose title contains a text,
// hidden or shown again with ShowWindow.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/desktop.h"

namespace mavu::platform::win {

/// One top-level window as the enumeration meets it.
struct FoundWindow {
    HWND handle = nullptr;
    std::string title;       ///< GetWindowTextW, in UTF-8
    std::string class_name;  ///< GetClassNameW, in UTF-8
};

/// Every top-level window (EnumWindows: visible or not) whose title contains title_part,
/// compared exactly, in the order the system lists them. Throws SystemError when the
/// enumeration fails.
std::vector<FoundWindow> find_top_level_windows(const std::string& title_part);

/// The search of start-up and exit, kept to the program's own windows: the top-level windows of
/// the owner process whose title contains the text, and the console window when the owner
/// alone uses it (started from the desktop, its title is the program's path). Another
/// program's window is never hidden, whatever its title, nor a console the program shares
/// with the terminal it was started from. Hides with SW_HIDE; shows with SW_SHOWNORMAL, which
/// also restores a minimised window. Safe from several threads.
class Win32WindowSearch final : public WindowSearch {
  public:
    /// owner: the process whose windows count (tests give another one).
    explicit Win32WindowSearch(DWORD owner = GetCurrentProcessId());
    int hide(const std::string& title_part) override;
    int show(const std::string& title_part) override;

  private:
    int show_all(const std::string& title_part, int command) const;
    DWORD m_owner;
};

/// The console window of this process when no other process is attached to that console;
/// nullptr when there is none or it is shared (a terminal's, or wine's Unix terminal).
HWND own_console_window();

}  // namespace mavu::platform::win
