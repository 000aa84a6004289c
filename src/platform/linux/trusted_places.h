#pragma once
// The places the assistant starts programs and desktop entries from: the system's program
// folders and the XDG application folders, and only while nobody but root or the user can
// change what lies there.

#include <optional>
#include <string>
#include <string_view>

namespace mavu::linux_backend {

/// What a file is started as: a name ending in ".desktop" is a desktop entry, anything else a
/// program.
enum class LaunchKind { Program, DesktopEntry };

/// The kind that the file name says.
LaunchKind launch_kind(std::string_view name);

/// Whether path (absolute) and every folder on it, from "/" down, are owned by root or by the
/// process's effective user and are writable by nobody else: no write bit for others, a group
/// write bit only for group 0. A symbolic link on the way fails the check, so pass a real path
/// (links resolved).
bool trusted_chain(const std::string& path);

/// The real path (links resolved) of the file at path when it may be started as the kind its
/// name says; nothing otherwise. It may when
/// - its folder, links resolved, is one of the trusted places of that kind (a desktop entry:
///   the "applications" folder of $XDG_DATA_HOME and of each of $XDG_DATA_DIRS, with the XDG
///   defaults, and the flatpak and snap export folders; a program: /usr/bin and the other
///   system program folders, ~/.local/bin, and /opt and the Tor Browser launcher's folder with
///   everything below them),
/// - that folder's chain and the real file's chain are trusted (trusted_chain), and
/// - the real file is a regular file.
/// A relative path is never trusted. Looks at the file system and the environment each time:
/// call it for the few files that are about to be recorded or started.
std::optional<std::string> trusted_launcher(const std::string& path);

}  // namespace mavu::linux_backend
