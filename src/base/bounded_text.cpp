#include "base/bounded_text.h"

#include <vector>

#include "base/utf8.h"
#include "base/words.h"

namespace mavu {
namespace {

constexpr std::string_view k_mark = "...";

// CJK text has no blank after its stops.
bool is_wide_stop(char32_t cp) {
    return cp == U'\u3002' || cp == U'\uFF01' || cp == U'\uFF1F';
}

}  // namespace

std::string bounded_text(std::string_view text, std::size_t max_chars) {
    // starts[k] is the byte where character k begins; starts[max_chars + 1] exists only for a
    // text that is too long, and the walk stops there.
    std::vector<std::size_t> starts;
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < text.size() && chars.size() <= max_chars;) {
        const auto c = utf8::decode_at(text, i);
        starts.push_back(i);
        chars.push_back(c.valid ? c.cp : U'\uFFFD');
        i += c.size;
    }
    if (chars.size() <= max_chars) return std::string(text);
    const auto prefix = [&](std::size_t n) { return std::string(text.substr(0, starts[n])); };

    // A sentence end inside the bound: the stop is character k, the next one a blank (the next
    // character always exists, since the text goes on past the bound).
    const std::size_t half = (max_chars + 1) / 2;
    for (std::size_t k = max_chars; k-- > 0 && k + 1 >= half;) {
        const char32_t c = chars[k];
        const bool ends =
            is_wide_stop(c) || ((c == '.' || c == '!' || c == '?') && is_blank(chars[k + 1]));
        if (ends) return prefix(k + 1);
    }
    if (max_chars < k_mark.size() + 1) return prefix(max_chars);
    const std::size_t room = max_chars - k_mark.size();
    // The last blank whose words before it fit with the mark.
    for (std::size_t k = room + 1; k-- > 0 && k >= half;) {
        if (!is_blank(chars[k])) continue;
        std::size_t end = k;
        while (end > 0 && is_blank(chars[end - 1])) --end;
        if (end < half) break;
        return prefix(end) + std::string(k_mark);
    }
    return prefix(room) + std::string(k_mark);
}

}  // namespace mavu
