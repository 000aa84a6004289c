#pragma once
// Desktop facilities: the file system as the discovery scan sees it, shortcut files and the
// window search.

#include <functional>
#include <optional>
#include <string>

namespace mavu::platform {

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    /// Value of an environment variable of the program's vocabulary ("USERPROFILE").
    virtual std::optional<std::string> environment(const std::string& name) = 0;
    /// Calls visit with the path of every file below root, "/"-separated. Folders that cannot
    /// be listed are skipped.
    virtual void walk(const std::string& root,
                      const std::function<void(const std::string& path)>& visit) = 0;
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
