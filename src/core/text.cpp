#include "core/text.h"

#include <array>

#include "base/utf8.h"

namespace mavu {
namespace {

// Near spellings, rhymes and letter pairs the recogniser returns for "Mavu". Longer forms come
// before the shorter forms they contain. "LC" is there on purpose: it turns the media player's
// spoken name "VLC" into "VMavu", the form the launcher rules listen for.
constexpr std::array<std::string_view, 20> k_names = {
    "Mahvoo", "Mavoo", "Mavou", "Mahvu", "Marvu", "Maavu", "Mavue", "Mavew", "mavu", "Mah voo",
    "Ma vu",  "Navu",  "Lavu",  "Kavu",  "Havu",  "Movu",  "Mabu",  "M.V.",  "MV",   "LC",
};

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

void remove_fillers(std::string& said, std::string_view in_front,
                    std::span<const std::string_view> fillers) {
    std::string filler(in_front);
    for (auto f : fillers) {
        filler.resize(in_front.size());
        filler += f;
        replace_all(said, filler, "");
    }
}

std::span<const std::string_view> wake_word_names() {
    return k_names;
}

std::string normalise(std::string said) {
    for (auto name : k_names) replace_all(said, name, "Mavu");
    return said;
}

std::string title_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool after_letter = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = utf8::decode_at(text, i);
        i += c.size;
        if (!c.valid) {  // not UTF-8: keep the byte, it is no letter
            out += static_cast<char>(c.cp);
            after_letter = false;
            continue;
        }
        const bool letter = utf8::is_letter(c.cp);
        char32_t cp = c.cp;
        if (letter) cp = after_letter ? utf8::to_lower(cp) : utf8::to_upper(cp);
        utf8::encode(cp, out);
        after_letter = letter;
    }
    return out;
}

}  // namespace mavu
