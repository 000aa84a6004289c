#pragma once
// Plain text operations the rules are defined by: whole-text replacement with no regard to word
// boundaries, and the title case of the Said label.

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace mavu {

/// Replaces every occurrence of from with to, scanning left to right; no word boundaries.
void replace_all(std::string& text, std::string_view from, std::string_view to);

/// Deletes every occurrence of each filler, one filler after the other in the order given.
/// The order decides the result: "Mavu write it" must go before "Mavu write".
void remove_fillers(std::string& said, std::span<const std::string_view> fillers);
void remove_fillers(std::string& said, std::initializer_list<std::string_view> fillers);
/// The same with the words in_front put before each filler: with "Mavu " the list "write it",
/// "write" removes "Mavu write it", then "Mavu write". Wake mode's fillers are mostly a
/// conversation's fillers after the wake word.
void remove_fillers(std::string& said, std::string_view in_front,
                    std::span<const std::string_view> fillers);

/// The lists one after the other as one list, made when the program is compiled: two filler
/// lists that differ only in where a part stands are written as their shared parts.
template <std::size_t... N>
constexpr std::array<std::string_view, (N + ...)> joined(
    const std::array<std::string_view, N>&... parts) {
    std::array<std::string_view, (N + ...)> out{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + at), at += N), ...);
    return out;
}

/// The misheard forms of the wake word, in the order they are replaced.
std::span<const std::string_view> wake_word_names();

/// Replaces every misheard form of the wake word with "Mavu".
std::string normalise(std::string said);

/// Every letter that starts the text or follows a character that is not a letter upper-cased,
/// every other letter lower-cased. UTF-8 in and out; bytes that are not valid UTF-8 are kept.
std::string title_case(std::string_view text);

}  // namespace mavu
