#pragma once
// Outside text (a transcript, a service's reply, an error, a file name) written as one line of a
// log or a terminal. Raw, a line break in it could forge a line of its own, and an escape
// sequence could rewrite what the terminal shows.

#include <string>
#include <string_view>

namespace mavu {

/// The text as one line of valid UTF-8, every character that is not printable written out:
/// line break, carriage return and tab as \n, \r and \t; every other control character (C0,
/// DEL and the C1 controls U+0080 to U+009F) and every byte that is not part of valid UTF-8 as
/// \xNN per byte (upper-case hex digits: ESC is \x1B, U+009B is \xC2\x9B). Everything else,
/// backslashes included, is kept as it is.
std::string printable(std::string_view text);

/// The text with every control character but tab (C0, DEL and the C1 controls) replaced by one
/// space; the rest, bytes that are not UTF-8 included, is kept as it is. Text without control
/// characters comes back unchanged.
std::string controls_as_spaces(std::string_view text);

}  // namespace mavu
