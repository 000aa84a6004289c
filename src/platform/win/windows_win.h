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

/// Hides with SW_HIDE; shows with SW_SHOWNORMAL, which also restores a minimised window.
/// Safe from several threads.
class Win32WindowSearch final : public WindowSearch {
  public:
    int hide(const std::string& title_part) override;
    int show(const std::string& title_part) override;
};

}  // namespace mavu::platform::win
