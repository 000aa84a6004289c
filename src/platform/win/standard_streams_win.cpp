#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "base/standard_streams.h"

namespace mavu {

void write_standard_streams_as_bytes() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace mavu
