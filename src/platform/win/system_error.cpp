/*
 * Turns Win32 codes and HRESULTs into readable text and into SystemError exceptions. Both throwing
 * helpers construct a SystemError, whose message is put together from the call's name,
 * system_message and code_text. Nothing is cached: the text is looked up again for each error.
 */
#include "platform/win/system_error.h"

#include <cstdio>

#include "platform/win/utf16.h"

namespace mavu::platform::win {
namespace {

std::string code_text(long code) {
    // HRESULTs read best in hexadecimal (0x80070005), Win32 codes in decimal.
    char text[16];
    // A failure HRESULT has its top bit set, so it is negative in Windows' 32-bit long.
    if (code < 0)
        std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    else
        std::snprintf(text, sizeof text, "%ld", code);
    return text;
}

}  // namespace

std::optional<std::string> system_text(long code, const wchar_t* module) {
    wchar_t* buffer = nullptr;
    // Inserts are ignored because no arguments are passed for placeholders such as %1.
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // GetModuleHandleW finds a module that is already loaded and does not load one; if it finds
    // none, the system's table alone is searched.
    HMODULE from = module ? GetModuleHandleW(module) : nullptr;
    if (from) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    const DWORD length = FormatMessageW(flags, from, static_cast<DWORD>(code), 0,
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || !buffer) return std::nullopt;
    // Copied by length first, since the buffer belongs to the system's allocator and is released
    // on the next line.
    std::wstring text(buffer, length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) return std::nullopt;
    return utf8_of(text);
}

std::string system_message(long code, const wchar_t* module) {
    return system_text(code, module).value_or("unknown error");
}

SystemError::SystemError(const std::string& call, long code)
    : std::runtime_error(call + ": " + system_message(code) + " (error " + code_text(code) + ")"),
      m_code(code) {}

void throw_last_error(const std::string& call) {
    // Call this directly after the failed call, as another Windows call in between may replace the
    // thread's last error.
    throw SystemError(call, static_cast<long>(GetLastError()));
}

HRESULT check_hresult(HRESULT hr, const std::string& call) {
    if (FAILED(hr)) throw SystemError(call, static_cast<long>(hr));
    return hr;
}

}  // namespace mavu::platform::win
