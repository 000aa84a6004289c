/*
 * Rewrites paths between the program's form, the absolute form and the extended-length form, and
 * tests whether one path lies below another. full_path builds on windows_path and asks the system
 * for the current drive and folder; the other functions work on the text alone. They therefore
 * expect absolute paths with backslashes and do not resolve ".." or links.
 */
#include "platform/win/win_paths.h"

#include <windows.h>

#include <algorithm>

#include "platform/win/utf16.h"
#include "platform/win/win_error.h"

namespace mavu::platform::win {
namespace {

constexpr std::wstring_view k_extended = L"\\\\?\\";
constexpr std::wstring_view k_extended_unc = L"\\\\?\\UNC\\";

bool same_names(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring windows_path(std::string_view path) {
    std::wstring wide = utf16_of(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

std::wstring full_path(std::string_view path) {
    const std::wstring wide = windows_path(path);
    // Windows takes an extended path literally, so it is not normalised here. Slashes are already
    // converted, so "//?/C:/x" is recognised too.
    if (wide.starts_with(k_extended)) return wide;
    std::wstring full(MAX_PATH, L'\0');
    // A loop, because the current folder can change between two calls and make the result longer
    // than the size just reported.
    for (;;) {
        const DWORD length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) throw_last_error("GetFullPathNameW(" + std::string(path) + ")");
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // the size asked for, with its terminating zero
    }
}

std::wstring extended_path(const std::wstring& absolute) {
    // Tested first, since this prefix also begins with the two backslashes of a network path.
    if (absolute.starts_with(k_extended)) return absolute;
    // "\\server\share" loses its two backslashes and becomes "\\?\UNC\server\share".
    if (absolute.starts_with(L"\\\\")) return std::wstring(k_extended_unc) + absolute.substr(2);
    return std::wstring(k_extended) + absolute;
}

std::wstring without_extended_prefix(std::wstring path) {
    // The longer prefix goes first; otherwise "\\?\UNC\server\share" would come out as
    // "UNC\server\share".
    if (path.starts_with(k_extended_unc)) return L"\\\\" + path.substr(k_extended_unc.size());
    if (path.starts_with(k_extended)) return path.substr(k_extended.size());
    return path;
}

bool within_folder(std::wstring_view inner, std::wstring_view outer) {
    while (!outer.empty() && outer.back() == L'\\') outer.remove_suffix(1);
    // An outer path that is empty or consists of backslashes alone contains nothing.
    if (outer.empty() || inner.size() < outer.size()) return false;
    if (!same_names(inner.substr(0, outer.size()), outer)) return false;
    // The match must end at a separator: "C:\Program Files Extra" begins with "C:\Program Files"
    // but has a space at index 16, so it is not inside.
    return inner.size() == outer.size() || inner[outer.size()] == L'\\';
}

}  // namespace mavu::platform::win
