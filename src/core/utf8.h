#pragma once
// UTF-8 one character at a time, for the text rules that work on letters. Header-only, so that
// libraries that do not link the core (the unit converter) share it too.

#include <locale.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace mavu::utf8 {

/// The C.UTF-8 character classes (letters, case, spaces), whatever the program's own locale.
inline locale_t locale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

/// One character of a text: a code point, or a byte that is not part of valid UTF-8.
struct Char {
    char32_t cp = 0;
    std::size_t size = 1;
    bool valid = true;
};

/// The character that starts at text[i] (i < text.size()). Overlong forms, surrogates and
/// cut-off sequences are not valid: they are their first byte alone.
inline Char decode_at(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t len = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07;
    } else {
        return {lead, 1, false};
    }
    if (i + len > text.size()) return {lead, 1, false};
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {lead, 1, false};
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    static constexpr char32_t k_min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < k_min[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {lead, 1, false};
    return {cp, len, true};
}

/// Appends the code point as UTF-8.
inline void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace mavu::utf8
