#pragma once
// UTF-8 one character at a time, and the Unicode letters and their case, for the text rules
// that work on letters. The character tables are the program's own (char_tables.cpp), so the
// rules read text the same way on every operating system, whatever its locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace mavu::utf8 {

/// Whether the code point is a letter (Unicode's alphabetic characters, the letter-like
/// numbers and marks included).
bool is_letter(char32_t cp);
/// A letter or one of the digits 0 to 9.
bool is_letter_or_digit(char32_t cp);
/// The simple upper-case mapping; the code point itself when it has none.
char32_t to_upper(char32_t cp);
/// The simple lower-case mapping; the code point itself when it has none.
char32_t to_lower(char32_t cp);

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
