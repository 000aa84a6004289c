#pragma once
// Desktop facilities: the file system as the discovery scan sees it, shortcut files and the
// window search.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mavu::platform {

/// A file name that fills an application slot of the discovery scan.
struct SlotName {
    std::string_view name;    ///< the file's exact name (case-sensitive)
    std::string_view folder;  ///< the name its folder must have; empty for any folder
    std::string_view slot;    ///< the slot of the program's vocabulary ("chrome", "telegram", ...)
};

/// What the discovery scan records on one backend, in that backend's path form: a file's path
/// is its folder's path, the separator and its name, except that the root's files are "/" and
/// the name. A path is recorded as a film (or as music) when its name ends with the suffix and
/// it neither starts with an excluded prefix nor contains an excluded part.
struct DiscoveryProfile {
    char separator = '\\';
    std::string_view film_suffix;
    std::span<const std::string_view> film_excluded_prefixes;
    std::span<const std::string_view> film_excluded_parts;
    std::string_view music_suffix;
    std::span<const std::string_view> music_excluded_prefixes;
    std::span<const std::string_view> music_excluded_parts;
    std::span<const SlotName> slot_names;
};

/// The program's own vocabulary: Windows file names and folders.
const DiscoveryProfile& windows_discovery_profile();

/// One file met by a walk. The views are valid during the visit only.
class WalkEntry {
  public:
    std::string_view folder;       ///< the folder's path in the backend's path form
    std::string_view folder_name;  ///< the folder's own name; empty for "/"
    std::string_view name;         ///< the file's name

    /// Whether the entry is a file. A directory entry that is a symbolic link is looked up only
    /// here (a link to a folder is not a file), so ask only about names that matter.
    virtual bool is_file() const = 0;
    /// Whether a program or launcher found here may be recorded for an application: the
    /// backend's rule for the places it starts programs from (on Linux, the system's program
    /// and application folders, and only while nobody but root or the user can change them).
    /// It looks at the file system, so ask only about names that fill a slot.
    virtual bool may_launch() const = 0;

  protected:
    ~WalkEntry() = default;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    /// Value of an environment variable of the program's vocabulary ("USERPROFILE").
    virtual std::optional<std::string> environment(const std::string& name) = 0;
    /// The folder the assistant was started in.
    virtual std::string working_directory() = 0;
    /// File names and path form of the discovery scan on this backend.
    virtual const DiscoveryProfile& discovery_profile() = 0;
    /// Walks the tree below root ("/" for the whole drive, or a folder written with "/") top
    /// down: each folder's files, in the order the file system lists them, before its
    /// subfolders, which follow in listing order. Folders that cannot be listed are skipped
    /// quietly; symbolic links to folders are not followed; the walk stays on root's file
    /// system. visit is called on the calling thread.
    virtual void walk(const std::string& root,
                      const std::function<void(const WalkEntry& entry)>& visit) = 0;
};

class ShortcutWriter {
  public:
    virtual ~ShortcutWriter() = default;
    /// Writes a shortcut (launcher) file at link that starts target.
    virtual void write(const std::string& link, const std::string& target) = 0;
};

class WindowSearch {
  public:
    virtual ~WindowSearch() = default;
    /// Hides, or shows again, the top-level windows whose title contains the text; returns
    /// how many it found.
    virtual int hide(const std::string& title_part) = 0;
    virtual int show(const std::string& title_part) = 0;
};

}  // namespace mavu::platform
