/*
 * File-system errors turn into empty results here instead of exceptions, and read_number parses
 * what read_text returns.
 */
#include "platform/linux/sysfs_files.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace mavu::linux_backend {

std::optional<std::string> read_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::optional<long> read_number(const std::filesystem::path& file) {
    const auto text = read_text(file);
    if (!text || text->empty()) return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole line must be the number: "42" gives 42, while "42 kB", " 42" and "+42" give
    // nothing, as does a value too large for long.
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

std::vector<std::filesystem::path> sorted_entries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code ec;
    // Both the constructor and increment report through ec, so a failure midway ends the loop and
    // keeps the entries gathered so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace mavu::linux_backend
