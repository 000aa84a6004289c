#pragma once
// Spoken numbers in the written form that online recognisers return and the number rules read:
// "twenty five" -> "25", "twelve times four plus three" -> "12 x 4 + 3", "three point five"
// -> "3.5", "fifty percent" -> "50%", and in alarm phrases "seven thirty" -> "7:30".

#include <string>
#include <string_view>

namespace mavu {

/// The text with its spoken numbers written as digits. Words are separated by single spaces;
/// every other word is kept as it is. A lone "one" that counts nothing ("which one") stays a
/// word; arithmetic words become operators only between two numbers.
std::string written_numbers(std::string_view text);

}  // namespace mavu
