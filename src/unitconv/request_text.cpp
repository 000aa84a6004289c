#include "unitconv/request_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/utf8.h"

namespace mavu::unitconv {
namespace {

using utf8::Char;
using utf8::decode_at;
using utf8::encode;

// White space as text trimming knows it: the ASCII kinds, the separators U+001C to U+001F and
// the Unicode spaces.
bool is_space(const Char& c) {
    if (!c.valid) return false;
    const char32_t cp = c.cp;
    if ((cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20)) return true;
    constexpr std::array<char32_t, 8> k_unicode = {0x85,   0xA0,   0x1680, 0x2028,
                                                   0x2029, 0x202F, 0x205F, 0x3000};
    return (cp >= 0x2000 && cp <= 0x200A) ||
           std::find(k_unicode.begin(), k_unicode.end(), cp) != k_unicode.end();
}

bool is_word(const Char& c) {
    if (!c.valid) return false;
    if (c.cp < 0x80) {
        const char ch = static_cast<char>(c.cp);
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '_';
    }
    return utf8::is_letter_or_digit(c.cp);
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The "e" of a number's exponent ("1e2", "1.e3", "1,5e2"): an "e" right after a digit, or after
// a decimal mark that follows a digit. The digit after it is the exponent, not a square.
bool is_exponent_mark(std::string_view text, std::size_t at) {
    if (text[at] != 'e' || at == 0) return false;
    const char before = text[at - 1];
    if (is_digit(before)) return true;
    return (before == '.' || before == ',') && at >= 2 && is_digit(text[at - 2]);
}

// "**" or "^" at `at`, spaces allowed between the two stars and after the symbol, then the
// digit; the end of the match, or nothing.
std::optional<std::size_t> operator_end(std::string_view text, std::size_t at, char digit) {
    const auto skip_spaces = [&](std::size_t i) {
        while (i < text.size() && text[i] == ' ') ++i;
        return i;
    };
    std::size_t i = at;
    if (i < text.size() && text[i] == '^') {
        ++i;
    } else if (i < text.size() && text[i] == '*') {
        i = skip_spaces(i + 1);
        if (i == text.size() || text[i] != '*') return std::nullopt;
        ++i;
    } else {
        return std::nullopt;
    }
    i = skip_spaces(i);
    if (i == text.size() || text[i] != digit) return std::nullopt;
    return i + 1;
}

// One pass for one digit. Whether a digit follows a letter is judged on the text the pass
// started from, so in "m22" only the first "2" is a square. A digit after a number's "e" stays:
// "1e2 km" is a hundred kilometers, not one.
std::string superscript_pass(std::string_view text, char digit, std::string_view sign,
                             std::string_view token) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A run of spaces is looked at once: it is consumed with the symbol that follows it,
        // or copied whole, which keeps the pass linear on long runs.
        if (c == ' ' || c == '*' || c == '^') {
            std::size_t run_end = i;
            while (run_end < text.size() && text[run_end] == ' ') ++run_end;
            if (const auto end = operator_end(text, run_end, digit)) {
                out += token;
                i = *end;
                continue;
            }
            if (run_end > i) {
                out.append(text.substr(i, run_end - i));
                i = run_end;
                continue;
            }
        }
        if (c == digit && i > 0 && is_ascii_letter(text[i - 1]) && !is_exponent_mark(text, i - 1)) {
            out += token;
            i += 1;
            continue;
        }
        if (text.substr(i, sign.size()) == sign) {
            out += token;
            i += sign.size();
            continue;
        }
        out += c;
        i += 1;
    }
    return out;
}

}  // namespace

std::string lower_stripped(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end) {
        const Char c = decode_at(text, begin);
        if (!is_space(c)) break;
        begin += c.size;
    }
    std::string out;
    std::size_t last_kept = 0;  // length of out up to its last character that is not a space
    for (std::size_t i = begin; i < end;) {
        const Char c = decode_at(text, i);
        if (!c.valid) {
            out += text[i];
        } else if (c.cp < 0x80) {
            const char ch = static_cast<char>(c.cp);
            out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        } else {
            encode(utf8::to_lower(c.cp), out);
        }
        if (!is_space(c)) last_kept = out.size();
        i += c.size;
    }
    out.resize(last_kept);
    return out;
}

std::string replace_superscripts(std::string_view text) {
    const std::string twos = superscript_pass(text, '2', "\u00B2", k_superscript_two);
    return superscript_pass(twos, '3', "\u00B3", k_superscript_three);
}

std::vector<std::string_view> word_parts(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        const Char c = decode_at(text, i);
        const bool word = is_word(c);
        if (word && !in_word) start = i;
        if (!word && in_word) parts.push_back(text.substr(start, i - start));
        in_word = word;
        i += c.size;
    }
    if (in_word) parts.push_back(text.substr(start));
    return parts;
}

std::string quoted(std::string_view text) {
    const bool has_single = text.find('\'') != std::string_view::npos;
    const bool has_double = text.find('"') != std::string_view::npos;
    const char quote = has_single && !has_double ? '"' : '\'';
    std::string out(1, quote);
    static constexpr char k_hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size();) {
        const Char c = decode_at(text, i);
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (!c.valid || c.cp < 0x20 || c.cp == 0x7F) {
            const char* named = c.valid && byte == '\n'   ? "\\n"
                                : c.valid && byte == '\r' ? "\\r"
                                : c.valid && byte == '\t' ? "\\t"
                                                          : nullptr;
            if (named) {
                out += named;
            } else {
                out += "\\x";
                out += k_hex[byte >> 4];
                out += k_hex[byte & 0xF];
            }
        } else {
            if (c.cp == '\\' || c.cp == static_cast<char32_t>(quote)) out += '\\';
            out.append(text.substr(i, c.size));
        }
        i += c.size;
    }
    out += quote;
    return out;
}

}  // namespace mavu::unitconv
