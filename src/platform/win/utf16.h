#pragma once
// Windows speaks UTF-16 in its wide functions; the program keeps UTF-8 text everywhere else.

#include <string>
#include <string_view>

namespace mavu::platform::win {

/// The UTF-8 form of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string utf8_of(std::wstring_view text);

/// The UTF-16 form of UTF-8 text; a byte that is not UTF-8 becomes U+FFFD.
std::wstring utf16_of(std::string_view text);

}  // namespace mavu::platform::win
