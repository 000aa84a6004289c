#include "base/standard_streams.h"

namespace mavu {

// POSIX streams never translate line ends.
void write_standard_streams_as_bytes() {}

}  // namespace mavu
