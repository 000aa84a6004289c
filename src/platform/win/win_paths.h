#pragma once
// The program's paths in the forms the wide functions take.

#include <string>
#include <string_view>

namespace mavu::platform::win {

/// The path with "/" written as "\", in UTF-16: "C:/Windows/Media/Alarm01.wav" and the walk's
/// "/Users\me\song.mp3" (the current drive's root) both become paths Windows reads.
std::wstring windows_path(std::string_view path);

/// The absolute form of windows_path(path), resolved against the current drive and folder
/// (GetFullPathNameW). Throws OsError when the system cannot make one.
std::wstring full_path(std::string_view path);

/// The extended-length form of an absolute path ("\\?\C:\...", "\\?\UNC\server\share\..."),
/// which the wide functions take beyond MAX_PATH; a path already in that form stays as it is.
std::wstring extended_path(const std::wstring& absolute);

/// path without a leading "\\?\" (and "\\?\UNC\" made "\\" again): the form people read.
std::wstring without_extended_prefix(std::wstring path);

/// Whether the two absolute paths name the same place or `inner` lies below `outer`, compared
/// as Windows compares names (ordinal, case-insensitive).
bool within_folder(std::wstring_view inner, std::wstring_view outer);

}  // namespace mavu::platform::win
