#pragma once

#include <string>
#include <vector>

namespace mavu::platform {

/// Synthetic keyboard and mouse input to the foreground window. Key names are the program's
/// own, already in lower case ("win", "pg up", "playpause", "a", "+"). Every call throws when
/// the input cannot be injected.
class Input {
  public:
    virtual ~Input() = default;
    virtual void press(const std::string& key) = 0;
    /// Presses the keys down in order, releases them in reverse order.
    virtual void hotkey(const std::vector<std::string>& keys) = 0;
    /// Types the text as it is (Unicode, not through the keyboard layout).
    virtual void type(const std::string& text) = 0;
    /// Mouse wheel notches; positive is up.
    virtual void scroll(int notches) = 0;
    /// Glides the pointer by dx, dy pixels over the given seconds.
    virtual void move(int dx, int dy, double seconds) = 0;
};

}  // namespace mavu::platform
