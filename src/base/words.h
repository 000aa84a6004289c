#pragma once
// The white space that parts the words of a text, and the words themselves: the rules that read
// numbers or options out of an utterance, and the readers of outside text, part words alike.

#include <string_view>
#include <vector>

namespace mavu {

/// One of the six white-space characters of the C locale: space, tab, line feed, vertical
/// tab, form feed and carriage return. Whatever the process's locale, nothing else counts.
constexpr bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// The narrower blank of outside text (an encyclopedia summary, a translation): space, tab,
/// line feed and carriage return; vertical tab and form feed are not blanks here.
constexpr bool is_blank(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r';
}

/// The runs of characters between is_space() characters, in order; none are empty. The views
/// point into text.
std::vector<std::string_view> words_of(std::string_view text);

}  // namespace mavu
