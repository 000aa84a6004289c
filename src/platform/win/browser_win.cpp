/*
 * Hands a web address to the shell, which opens it in the default browser. The scheme is checked
 * before anything else, because ShellExecuteExW would just as well open a file or start a program.
 */
#include "platform/win/browser_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <array>
#include <stdexcept>

#include "platform/win/com_scope.h"
#include "platform/win/utf16.h"
#include "platform/win/win_error.h"

namespace mavu::platform::win {
namespace {

constexpr std::array<std::string_view, 2> k_schemes = {"http://", "https://"};

// ASCII letters only, so the result does not depend on the locale.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_web_address(std::string_view text) {
    for (const auto scheme : k_schemes) {
        if (text.size() <= scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size() && same; ++i) same = lower(text[i]) == scheme[i];
        if (same) return true;
    }
    return false;
}

void ShellBrowser::open(const std::string& address) {
    if (!is_web_address(address))
        throw std::invalid_argument("not a web address: \"" + address + "\"");
    // The shell may pass the work to extensions that need a single-threaded apartment.
    const ComScope com(Apartment::Single);
    const std::wstring wide = utf16_of(address);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC: the calling thread may end right after; FLAG_NO_UI: no message box, an error.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) throw_last_error("ShellExecuteExW(" + address + ")");
}

}  // namespace mavu::platform::win
