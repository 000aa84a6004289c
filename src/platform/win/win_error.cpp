/*
 * Builds OsError exceptions from Windows error codes. The two throwing helpers go through
 * os_error, which puts the caller's description in front of the text from system_message.
 */
#include "platform/win/win_error.h"

#include <cstdio>

#include "platform/win/utf16.h"

namespace mavu::platform::win {

std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // On failure text stays null and length is 0, which gives an empty view. The view points into
    // the system's buffer, so it has to be converted before LocalFree.
    std::wstring_view wide(text ? text : L"", length);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.remove_suffix(1);
    std::string message = utf8_of(wide);
    LocalFree(text);
    char number[24];
    std::snprintf(number, sizeof number, "0x%lx", static_cast<unsigned long>(code));
    if (message.empty()) return std::string("error ") + number;
    return message + " (" + number + ")";
}

OsError os_error(std::string_view what, DWORD code) {
    return OsError(std::string(what) + ": " + system_message(code));
}

void throw_last_error(std::string_view what) {
    // GetLastError is read as an argument, before os_error makes Windows calls that could change
    // the code.
    throw os_error(what, GetLastError());
}

void check(HRESULT result, std::string_view what) {
    // The cast keeps the bits, so access denied prints as 0x80070005.
    if (FAILED(result)) throw os_error(what, static_cast<DWORD>(result));
}

}  // namespace mavu::platform::win
