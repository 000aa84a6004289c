#pragma once
// The places the assistant starts programs and shortcuts from on Windows.

#include <optional>
#include <string>
#include <vector>

namespace mavu::platform::win {

/// The folders programs and shortcuts are started from, real paths (links resolved, no "\\?\"):
/// the Program Files folders (64-bit and x86) and the all-users Start menu, which only
/// administrators can change, and the user's own profile folder, which only the user (and
/// administrators) can, where per-user installers put their programs (AppData) and the user's
/// Start menu and Desktop are. Left out: the drive's root folders, ProgramData outside the
/// Start menu and the Public profile (any user may write there), other users' profiles, other
/// drives and network shares, and the Windows folder (no application of the vocabulary lives
/// there, and a few of its folders take any user's files). The folders' access lists are not
/// read: a folder in these places that an installer opened to everyone is trusted all the same.
std::vector<std::wstring> trusted_folders();

/// The real path of an existing path (links, junctions and "\\?\" resolved, in the form people
/// read); nothing when it cannot be opened.
std::optional<std::wstring> real_path(const std::wstring& path);

/// Whether the file at path (absolute, any form) may be started as a program or shortcut: it
/// is a file (not a folder) and its real path lies below one of the folders given. Looks at the
/// file system each time: ask for the few files about to be recorded or started.
bool trusted_launcher(const std::wstring& path, const std::vector<std::wstring>& folders);
bool trusted_launcher(const std::wstring& path);

}  // namespace mavu::platform::win
