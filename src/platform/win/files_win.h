#pragma once
// The file system as the discovery scan sees it on Windows.

#include <windows.h>

#include "platform/desktop.h"

namespace mavu::platform::win {

/// Whether the walk enters a folder listed with these attributes and reparse tag: a plain
/// folder, or a cloud-files placeholder (OneDrive and its kind keep the user's own files
/// there). Every other reparse point — junctions, symbolic links, volume mount points, and a
/// tag the system does not name (wine gives 0 for a Unix link) — is left, so the walk stays on
/// the root's volume and never goes round a loop.
bool enters_folder(DWORD attributes, DWORD reparse_tag);

/// Environment variables, the working folder and the drive walk on Windows.
/// - environment: the wide environment in UTF-8 ("USERPROFILE" is the system's own).
/// - working_directory: the current folder ("C:\Users\me\Mavu").
/// - walk: "/" is the root of the current drive and is written as the discovery profile says
///   ("/Users\me\song.mp3"); any other root (a folder written with "/" or "\") keeps the form
///   it is given in, its subfolders joined with "\". Folders are listed with FindFirstFileExW
///   (basic information, large fetches) through "\\?\" paths, so no path is too long; each
///   name is made UTF-8 once. Folders follow enters_folder; a folder that cannot be listed is
///   skipped quietly.
/// - may_launch: trusted_launcher (trusted_places_win.h), for the entry's real file.
class WinFileSystem final : public platform::FileSystem {
  public:
    std::optional<std::string> environment(const std::string& name) override;
    std::string working_directory() override;
    const platform::DiscoveryProfile& discovery_profile() override;
    void walk(const std::string& root,
              const std::function<void(const platform::WalkEntry&)>& visit) override;
};

}  // namespace mavu::platform::win
