#include "platform/listening/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/paths.h"

namespace mavu::platform::listening {

std::string file_bytes(const std::string& path, std::size_t max_bytes) {
    // The size is asked first: only a regular file has one, so nothing that would never end is
    // opened.
    std::error_code ec;
    const auto size = std::filesystem::file_size(fs_path(path), ec);
    if (ec) throw std::runtime_error(path + ": cannot be opened");
    if (size > max_bytes)
        throw std::runtime_error(path + ": it is larger than " + std::to_string(max_bytes >> 20) +
                                 " MiB");
    std::ifstream in(fs_path(path), std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error(path + ": cannot be read");
    return bytes;
}

}  // namespace mavu::platform::listening
