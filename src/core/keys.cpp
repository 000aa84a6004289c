/*
 * Checks key names against a fixed set before passing them to the input layer. Both hotkey
 * overloads and press go through key_name, so an unknown name throws before any key event is
 * requested.
 */
#include "core/keys.h"

#include <algorithm>
#include <array>
#include <vector>

namespace mavu {
namespace {

// The named keys in use; single characters are the letters, "+" and ".".
constexpr std::array<std::string_view, 25> k_named_keys = {
    "win",       "ctrl",      "alt",       "shift",     "enter", "esc", "tab",
    "space",     "backspace", "delete",    "capslock",  "home",  "end", "pg up",
    "pg dn",     "up",        "down",      "left",      "right", "f4",  "printscreen",
    "playpause", "nexttrack", "prevtrack", "volumemute"};

}  // namespace

std::string key_name(std::string_view name) {
    // Single characters are matched exactly: "a" passes, "A" throws.
    if (name.size() == 1) {
        const char c = name[0];
        if ((c >= 'a' && c <= 'z') || c == '+' || c == '.') return std::string(name);
        throw UnknownKey("unknown key name '" + std::string(name) + "'");
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        // Only ASCII capitals are shifted: 'F' is 70 and becomes 102, 'f'.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    // An empty name also ends here and throws.
    if (std::find(k_named_keys.begin(), k_named_keys.end(), lower) == k_named_keys.end())
        throw UnknownKey("unknown key name '" + std::string(name) + "'");
    return lower;
}

void Keys::press(std::string_view key) {
    m_input.press(key_name(key));
}

void Keys::hotkey(std::initializer_list<std::string_view> keys) {
    hotkey(std::span<const std::string_view>(keys.begin(), keys.size()));
}

void Keys::hotkey(std::span<const std::string_view> keys) {
    std::vector<std::string> names;
    // All names are checked before the first key goes down, so a bad one cannot leave a chord half
    // pressed.
    for (auto k : keys) names.push_back(key_name(k));
    if (names.size() == 1) {
        m_input.press(names.front());
        return;
    }
    m_input.hotkey(names);
}

}  // namespace mavu
