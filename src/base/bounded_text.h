#pragma once
// Outside text (an encyclopedia summary, a translation) is spoken and shown only up to a length
// a listener can follow: a service that sends a book must not hold the speech for hours.

#include <cstddef>
#include <string>
#include <string_view>

namespace mavu {

/// The text itself when it has at most max_chars characters (code points; a byte that is not
/// part of valid UTF-8 counts as one). A longer text is cut, in this order of preference:
/// - after the last sentence end within the bound (".", "!" or "?" followed by a blank, or one
///   of the CJK stops "。", "！", "？"), when that keeps at least half of the bound;
/// - else at the last blank within the bound, when that keeps at least half of it, with "..."
///   after the kept words;
/// - else after the last whole character that fits, with "...".
/// The result never has more than max_chars characters ("..." counts as three; with max_chars
/// under 4 there is no room for it and the cut is bare) and never splits a character.
std::string bounded_text(std::string_view text, std::size_t max_chars);

}  // namespace mavu
