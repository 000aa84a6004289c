#pragma once
// A whole file read into memory, up to a bound: the recordings and model files voice training
// reads are megabytes, and a file that is not one (a folder, a FIFO, a device) is refused
// before it is opened.

#include <cstddef>
#include <string>

namespace mavu::platform::listening {

/// The bytes of the regular file at the UTF-8 path. Throws std::runtime_error naming the path:
/// "cannot be opened", "it is larger than N MiB", "cannot be read".
std::string file_bytes(const std::string& path, std::size_t max_bytes);

}  // namespace mavu::platform::listening
