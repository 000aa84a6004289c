#pragma once
// Key and mouse synthesis in the program's key names. Names longer than one character are
// compared without regard to case ("Alt" is "alt", "F4" is "f4").

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/input.h"

namespace mavu {

/// A key name that the program does not know.
class UnknownKey : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

/// The canonical name of a key ("Alt" -> "alt"); throws UnknownKey for a name not in use.
std::string key_name(std::string_view name);

/// Every operation returns once the events are injected and throws when they cannot be.
class Keys {
  public:
    explicit Keys(platform::Input& input) : m_input(input) {}
    void press(std::string_view key);
    /// Down in the order given, up in reverse order; one key alone is a single press.
    void hotkey(std::initializer_list<std::string_view> keys);
    /// The same for a chord kept in a table.
    void hotkey(std::span<const std::string_view> keys);
    void type(const std::string& text) { m_input.type(text); }
    /// Positive is up, towards the top of the page.
    void scroll(int notches) { m_input.scroll(notches); }
    void move(int dx, int dy, double seconds) { m_input.move(dx, dy, seconds); }

  private:
    platform::Input& m_input;
};

}  // namespace mavu
