#pragma once
// Checks the reply-parser fuzz targets share: what a bounded text must be, whatever came in.
// A broken promise aborts, which the driver (or libFuzzer) reports as a crash.

#include <cstdlib>
#include <string>
#include <string_view>

#include "base/bounded_text.h"
#include "base/utf8.h"

namespace mavu::fuzz {

inline void require(bool promise) {
    if (!promise) std::abort();
}

/// bounded_text(text, max_chars) keeps to its contract: at most max_chars characters, the text
/// itself when it fits, else a prefix of it that ends between two characters, "..." after it
/// unless the cut is at a sentence end.
inline void check_bounded(std::string_view text, std::size_t max_chars) {
    const auto characters = [](std::string_view t) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < t.size(); i += utf8::decode_at(t, i).size) ++n;
        return n;
    };
    const std::string kept = bounded_text(text, max_chars);
    require(characters(kept) <= max_chars);
    if (characters(text) <= max_chars) return require(kept == text);
    std::string_view prefix = kept;
    if (!text.starts_with(prefix)) {
        require(prefix.ends_with("..."));
        prefix.remove_suffix(3);
    }
    require(text.starts_with(prefix));
    bool between_characters = false;
    for (std::size_t i = 0; i < text.size(); i += utf8::decode_at(text, i).size)
        between_characters = between_characters || i == prefix.size();
    require(between_characters);
}

}  // namespace mavu::fuzz
