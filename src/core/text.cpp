#include "core/text.h"

#include <locale.h>
#include <array>
#include <clocale>
#include <cwctype>

namespace mavu {
namespace {

// Near spellings, rhymes and letter pairs the recogniser returns for "Mavu". Longer forms come
// before the shorter forms they contain. "LC" is there on purpose: it turns the media player's
// spoken name "VLC" into "VMavu", the form the launcher rules listen for.
constexpr std::array<std::string_view, 20> k_names = {
    "Mahvoo", "Mavoo", "Mavou", "Mahvu", "Marvu", "Maavu", "Mavue", "Mavew", "mavu", "Mah voo",
    "Ma vu",  "Navu",  "Lavu",  "Kavu",  "Havu",  "Movu",  "Mabu",  "M.V.",  "MV",   "LC",
};

locale_t utf8_locale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is not valid.
std::size_t decode(std::string_view text, std::size_t i, char32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char c = b(0);
    std::size_t len;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    static constexpr char32_t k_min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < k_min[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

void encode(char32_t cp, std::string& out) {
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

}  // namespace

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    std::size_t pos = 0;
    bool found = false;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos;
         pos = hit + from.size()) {
        if (!found) out.reserve(text.size());
        found = true;
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    if (!found) return;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

void remove_fillers(std::string& said, std::span<const std::string_view> fillers) {
    for (auto f : fillers) replace_all(said, f, "");
}

void remove_fillers(std::string& said, std::initializer_list<std::string_view> fillers) {
    remove_fillers(said, std::span<const std::string_view>(fillers.begin(), fillers.size()));
}

std::span<const std::string_view> wake_word_names() {
    return k_names;
}

std::string normalise(std::string said) {
    for (auto name : k_names) replace_all(said, name, "Mavu");
    return said;
}

std::string title_case(std::string_view text) {
    const locale_t loc = utf8_locale();
    std::string out;
    out.reserve(text.size());
    bool after_letter = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t len = decode(text, i, cp);
        if (len == 0) {  // not UTF-8: keep the byte, it is no letter
            out += text[i++];
            after_letter = false;
            continue;
        }
        const auto wc = static_cast<wint_t>(cp);
        const bool letter = iswalpha_l(wc, loc);
        if (letter)
            cp = static_cast<char32_t>(after_letter ? towlower_l(wc, loc) : towupper_l(wc, loc));
        encode(cp, out);
        after_letter = letter;
        i += len;
    }
    return out;
}

}  // namespace mavu
