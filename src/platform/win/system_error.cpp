#include "platform/win/system_error.h"

#include <windows.h>

#include <cstdio>

#include "platform/win/utf16.h"

namespace mavu::platform::win {

std::string system_message(unsigned long code, const wchar_t* module) {
    wchar_t* text = nullptr;
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
    HMODULE from = module ? GetModuleHandleW(module) : nullptr;
    if (from) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    const DWORD n =
        FormatMessageW(flags, from, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n ? utf8_of(std::wstring_view(text, n)) : std::string();
    if (text) LocalFree(text);
    while (!out.empty() &&
           (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.empty()) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "error 0x%08lX", code);
        out = hex;
    }
    return out;
}

}  // namespace mavu::platform::win
