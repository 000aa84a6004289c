/*
 * Walks text one decoded character at a time, so that controls are judged by code point; one
 * function writes them out as escapes, the other blanks them.
 */
#include "base/printable.h"

#include "base/utf8.h"

namespace mavu {
namespace {

// Takes a code point, not a byte: "À" is C3 80, and its second byte alone would look like a C1
// control.
bool is_control(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

void append_hex(std::string& out, std::string_view bytes) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        // Where char is signed, 0x9B would be negative and so would the index from its shift.
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += k_hex[byte >> 4];
        out += k_hex[byte & 0xF];
    }
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = utf8::decode_at(text, i);
        const auto bytes = text.substr(i, c.size);
        i += c.size;
        if (c.valid && !is_control(c.cp)) {
            out += bytes;
            continue;
        }
        if (c.valid && c.cp == '\n') {
            out += "\\n";
        } else if (c.valid && c.cp == '\r') {
            out += "\\r";
        } else if (c.valid && c.cp == '\t') {
            out += "\\t";
        } else {
            append_hex(out, bytes);
        }
    }
    return out;
}

std::string controls_as_spaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = utf8::decode_at(text, i);
        // A C1 control takes two bytes but leaves one space, so the result can be shorter than the
        // text.
        if (c.valid && is_control(c.cp) && c.cp != '\t')
            out += ' ';
        else
            out += text.substr(i, c.size);
        i += c.size;
    }
    return out;
}

}  // namespace mavu
