#pragma once
// Standard output and error as byte streams on every system.

namespace mavu {

/// From now on, standard output and standard error pass bytes through as written: a trace or an
/// answer ends its lines in "\n" alone on every system (Windows' C runtime would otherwise
/// write "\r\n"). Call before the first write. One implementation per system's backend.
void write_standard_streams_as_bytes();

}  // namespace mavu
