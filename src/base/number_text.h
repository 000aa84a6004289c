#pragma once

#include <charconv>
#include <string>

namespace mavu {

/// The shortest decimal text that reads back as the same double ("0.1", "101", "1e+20",
/// "2.1281500000000003e-05"); whole values have no decimal point.
inline std::string shortest_text(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "nan";
    return std::string(buf, end);
}

}  // namespace mavu
