#pragma once
// Plain text operations the rules are defined by: whole-text replacement with no regard to word
// boundaries, and the title case of the Said label.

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

/// The misheard forms of the wake word, in the order they are replaced.
std::span<const std::string_view> wake_word_names();

/// Replaces every misheard form of the wake word with "Mavu".
std::string normalise(std::string said);

/// Every letter that starts the text or follows a character that is not a letter upper-cased,
/// every other letter lower-cased. UTF-8 in and out; bytes that are not valid UTF-8 are kept.
std::string title_case(std::string_view text);

}  // namespace mavu
