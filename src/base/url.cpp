/*
 * Percent-encodes text for web addresses one byte at a time; the path-segment form runs the
 * component form first, then patches the dot-only results.
 */
#include "base/url.h"

namespace mavu {

std::string url_component(std::string_view text) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Unsigned, or a byte like 0xC3 could turn negative and b >> 4 index outside k_hex.
        const auto b = static_cast<unsigned char>(ch);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out += ch;
            continue;
        }
        out += '%';
        out += k_hex[b >> 4];
        out += k_hex[b & 0xF];
    }
    return out;
}

std::string url_path_segment(std::string_view text) {
    std::string out = url_component(text);
    // Dots pass through unencoded, so the encoded text still shows them.
    if (out == "." || out == "..") out += "%20";
    return out;
}

}  // namespace mavu
