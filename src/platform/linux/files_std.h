#pragma once

#include "platform/desktop.h"

namespace mavu::linux_backend {

/// What the discovery scan records on Linux: the applications' executables in a "bin" folder
/// and their desktop entries in an "applications" folder, films and music by suffix; paths are
/// the system's own ("/home/user/Music/song.mp3").
const platform::DiscoveryProfile& linux_discovery_profile();

/// Environment variables and the drive walk on Linux.
/// - environment: "USERPROFILE" is the home folder ($HOME); other names are looked up as they
///   are.
/// - walk: top-down, each folder's files (in the order the file system lists them) before its
///   subfolders; it stays on root's file system, leaves out /proc, /sys and /dev when it starts
///   at "/", and follows no symbolic link. Folders are read with large getdents64 buffers, the
///   entry type comes from the directory entry (a stat only where the file system does not give
///   it, and for a symbolic link whose name the visitor asks about), and nothing is allocated
///   per entry. At most 32 folder descriptors are held: below that depth the shallower
///   levels are closed, and a level is opened again (name by name from its nearest open
///   ancestor, never through a link, and only while it is still the folder that was listed)
///   when the walk comes back to it for its next subfolder.
/// - walk entries may be launched (may_launch) only from the trusted places of
///   trusted_places.h.
class StdFileSystem final : public platform::FileSystem {
  public:
    std::optional<std::string> environment(const std::string& name) override;
    std::string working_directory() override;
    const platform::DiscoveryProfile& discovery_profile() override;
    void walk(const std::string& root,
              const std::function<void(const platform::WalkEntry&)>& visit) override;
};

}  // namespace mavu::linux_backend
