/*
 * Finds top-level windows by a piece of their title and shows or hides those of one process.
 * EnumWindows hands each window to visit_window, which collects the matches in a Search on the
 * caller's stack; show_all then keeps the owner's windows, adds the console where it applies and
 * calls ShowWindow on them.
 */
#include "platform/win/windows_win.h"

#include <algorithm>

#include "platform/win/system_error.h"
#include "platform/win/utf16.h"

namespace mavu::platform::win {
namespace {

struct Search {
    std::wstring part;
    std::vector<FoundWindow> found;
};

std::wstring window_text(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The title can change between the two calls, so the text is cut to what was really copied;
    // the extra character is room for the null.
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring class_name(HWND window) {
    // Class names are at most 256 characters.
    wchar_t name[257] = {};
    const int copied = GetClassNameW(window, name, 257);
    return std::wstring(name, static_cast<std::size_t>(copied > 0 ? copied : 0));
}

BOOL CALLBACK visit_window(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    const std::wstring title = window_text(window);
    // An empty part is found in every title, so it matches untitled windows too.
    if (title.find(search.part) != std::wstring::npos)
        search.found.push_back({window, utf8_of(title), utf8_of(class_name(window))});
    return TRUE;
}

DWORD owner_of(HWND window) {
    // Stays 0 when the window has closed in the meantime.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

}  // namespace

HWND own_console_window() {
    HWND console = GetConsoleWindow();
    if (!console) return nullptr;
    // Room for two: a second process on the console means it is not this program's own.
    DWORD processes[2] = {};
    // The result is the full number of attached processes even when the array is too small, and 0
    // on failure, so only exactly 1 means alone.
    return GetConsoleProcessList(processes, 2) == 1 ? console : nullptr;
}

std::vector<FoundWindow> find_top_level_windows(const std::string& title_part) {
    Search search{utf16_of(title_part), {}};
    // Cleared so that a code left by an earlier call is not taken for a failure of EnumWindows.
    SetLastError(ERROR_SUCCESS);
    if (!EnumWindows(visit_window, reinterpret_cast<LPARAM>(&search)) &&
        GetLastError() != ERROR_SUCCESS)
        throw_last_error("EnumWindows");
    return std::move(search.found);
}

Win32WindowSearch::Win32WindowSearch(DWORD owner) : m_owner(owner) {}

int Win32WindowSearch::show_all(const std::string& title_part, int command) const {
    std::vector<HWND> own;
    for (const auto& w : find_top_level_windows(title_part))
        if (owner_of(w.handle) == m_owner) own.push_back(w.handle);
    // GetConsoleWindow knows only the calling process's console. It is added whatever its title,
    // but not twice.
    if (m_owner == GetCurrentProcessId()) {
        HWND console = own_console_window();
        if (console && std::find(own.begin(), own.end(), console) == own.end())
            own.push_back(console);
    }
    // ShowWindow's result is the window's earlier visibility, not a success: a window that
    // closed in the meantime is simply passed over.
    for (HWND w : own) ShowWindow(w, command);
    return static_cast<int>(own.size());
}

int Win32WindowSearch::hide(const std::string& title_part) {
    return show_all(title_part, SW_HIDE);
}

int Win32WindowSearch::show(const std::string& title_part) {
    return show_all(title_part, SW_SHOWNORMAL);
}

}  // namespace mavu::platform::win
