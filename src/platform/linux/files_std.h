#pragma once

#include "platform/desktop.h"

namespace mavu::linux_backend {

/// Environment variables and the drive walk on Linux.
/// - environment: "USERPROFILE" is the home folder ($HOME); other names are looked up as they
///   are.
/// - walk: top-down like a folder listing, each folder's files (in the order the file system
///   lists them) before its subfolders; symbolic links are not followed, and kernel pseudo file
///   systems (/proc, /sys and the like) are not entered.
class StdFileSystem final : public platform::FileSystem {
  public:
    std::optional<std::string> environment(const std::string& name) override;
    void walk(const std::string& root,
              const std::function<void(const std::string& path)>& visit) override;
};

}  // namespace mavu::linux_backend
