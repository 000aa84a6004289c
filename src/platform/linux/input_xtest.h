#pragma once
// Synthetic keyboard and mouse input through the X server's XTEST extension.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/input.h"

namespace mavu::linux_backend {

/// The X keysym of a key name of the program's vocabulary ("win" is Super_L, "pg up" Prior,
/// "playpause" XF86AudioPlay, "+" plus); 0 for a name not in use.
unsigned long keysym_for_key(std::string_view name);

/// The keysym that types one character: Latin-1 characters their own keysym, line break and
/// tab the Return and Tab keys, every other character its Unicode keysym; 0 for the other
/// control characters, which have no typed form and are left out.
unsigned long keysym_for_character(char32_t character);

/// A straight glide by dx, dy over the seconds as relative steps of about 10 ms: calls move
/// with each step's share (the shares add up to dx, dy exactly), pausing between them.
void glide(int dx, int dy, double seconds, const std::function<void(int, int)>& move);

/// The characters of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view text);

/// Key presses, typing, wheel and pointer glides injected with XTEST into whatever window has
/// the focus. Characters and keys missing from the keyboard map are put on spare key codes
/// (codes that have no symbol) before the keys are pressed, all those of a text at once, so
/// the receiving program reads each event with the map it was typed with; they stay there for
/// later texts and are given back on destruction. Safe from several threads: each call runs
/// alone. Every call throws std::runtime_error when the server refuses the events.
class XTestInput final : public platform::Input {
  public:
    /// Connects to display_name, or $DISPLAY when empty. Throws std::runtime_error when there
    /// is no display or it lacks XTEST.
    explicit XTestInput(const std::string& display_name = "");
    ~XTestInput() override;

    void press(const std::string& key) override;
    void hotkey(const std::vector<std::string>& keys) override;
    void type(const std::string& text) override;
    /// Buttons 4 (up) and 5 (down), one click per notch.
    void scroll(int notches) override;
    /// Relative motion in steps of about 10 ms along a straight line.
    void move(int dx, int dy, double seconds) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace mavu::linux_backend
