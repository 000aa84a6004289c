#pragma once
// Text steps of a request before its number and units are read: trimming and lower case,
// superscripts, splitting into words, and the quoted form the trace lines use. UTF-8 in and
// out; bytes that are not valid UTF-8 are kept as they are and never count as letters.

#include <string>
#include <string_view>
#include <vector>

namespace mavu::unitconv {

/// The token that stands for a square ("m²" becomes "mSUPERSCRIPT_TWO").
inline constexpr std::string_view k_superscript_two = "SUPERSCRIPT_TWO";
/// The token that stands for a cube.
inline constexpr std::string_view k_superscript_three = "SUPERSCRIPT_THREE";

/// The text without white space around it, every letter in lower case.
std::string lower_stripped(std::string_view text);

/// Marks squares and cubes in one left-to-right pass for "2" (then a second pass for "3"):
/// "**" or "^" followed by the digit, with any spaces before, between and after the symbols
/// (the spaces before are consumed too), the digit directly after an ASCII letter, and the
/// character "²" ("³") each become SUPERSCRIPT_TWO (SUPERSCRIPT_THREE). The digit of a number's
/// exponent is left alone: in "1e2" and "1.5e3" the "e" follows a digit (or a decimal mark
/// after a digit).
std::string replace_superscripts(std::string_view text);

/// The words of a text: the maximal runs of word characters (letters and digits of any script,
/// and "_"), in order. Every other character separates words ("°" too).
std::vector<std::string_view> word_parts(std::string_view text);

/// The text in single quotes with backslashes, quotes and control characters escaped, as the
/// trace shows texts (double quotes when the text holds a single quote and no double quote).
std::string quoted(std::string_view text);

}  // namespace mavu::unitconv
