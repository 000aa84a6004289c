/*
 * Converts text between UTF-8 and UTF-16 in two passes: the first call measures the result and the
 * second fills a string of exactly that size. Lengths are passed explicitly, so the input needs no
 * terminating zero and embedded zeros are kept. If measuring fails, the result is empty.
 */
#include "platform/win/utf16.h"

#include <windows.h>

namespace mavu::platform::win {

std::string utf8_of(std::wstring_view text) {
    // The Windows call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring utf16_of(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), units);
    return out;
}

}  // namespace mavu::platform::win
