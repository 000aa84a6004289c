#include <io.h>

#include <cstdio>

#include "base/standard_streams.h"

namespace mavu {
namespace {

// The C runtime's binary mode (_O_BINARY). Its header, <fcntl.h>, is also POSIX's and stays
// with the Linux backend; the value is part of the runtime's fixed interface.
constexpr int k_binary_mode = 0x8000;

}  // namespace

void write_standard_streams_as_bytes() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), k_binary_mode);
    _setmode(_fileno(stderr), k_binary_mode);
}

}  // namespace mavu
