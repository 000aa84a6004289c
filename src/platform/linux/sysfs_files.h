#pragma once
// Small helpers for reading sysfs attribute files.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mavu::linux_backend {

/// The file's first line without trailing blanks; nothing when it cannot be read.
std::optional<std::string> read_text(const std::filesystem::path& file);
/// The file's first line as a whole number; nothing when it cannot be read or is no number.
std::optional<long> read_number(const std::filesystem::path& file);
/// The entries of a folder, sorted by name; empty when it cannot be listed.
std::vector<std::filesystem::path> sorted_entries(const std::filesystem::path& folder);

}  // namespace mavu::linux_backend
