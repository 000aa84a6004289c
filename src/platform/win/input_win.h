#pragma once
// Synthetic keyboard and mouse input through the system's SendInput, to whatever window has the
// keyboard focus. The program's chords are Windows' own: no translation.

#include <windows.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace mavu::platform::win {

/// The virtual key of a key name of the program's vocabulary ("win" is VK_LWIN, "pg up"
/// VK_PRIOR, "playpause" VK_MEDIA_PLAY_PAUSE, "+" VK_OEM_PLUS, "a" the A key); names longer than
/// one character in any case. 0 for a name not in use.
WORD virtual_key_for(std::string_view name);

/// The key events of a chord: every key down in the order given, then up in reverse order.
/// Throws std::runtime_error naming the first unknown key, before any event is made.
std::vector<INPUT> chord_events(const std::vector<std::string>& keys);

/// The events that type a UTF-8 text: each UTF-16 unit (both halves of a surrogate pair) as a
/// Unicode key press, not through the keyboard layout; a line break ("\n", "\r" or "\r\n") the
/// Enter key and a tab the Tab key; other control characters are left out.
std::vector<INPUT> text_events(std::string_view text);

/// The wheel events for that many notches, one event a notch of WHEEL_DELTA; positive is up.
std::vector<INPUT> wheel_events(int notches);

/// Key presses, typing, wheel and pointer glides with SendInput. Safe from several threads:
/// each call runs alone, so the events of two calls never interleave. Every call throws
/// SystemError when the system inserts fewer events than it was given (another desktop has
/// the input, or a program of higher integrity has the focus).
class SendInputInput final : public Input {
  public:
    /// SendInput, or a stand-in that records the events (same arguments and result).
    using Sender = std::function<UINT(UINT count, INPUT* events, int size)>;
    explicit SendInputInput(Sender send = SendInput) : m_send(std::move(send)) {}

    void press(const std::string& key) override;
    void hotkey(const std::vector<std::string>& keys) override;
    void type(const std::string& text) override;
    void scroll(int notches) override;
    /// Glides in steps of about 10 ms along the straight line, placing the pointer at absolute
    /// positions on the virtual screen, so the system's pointer acceleration does not change
    /// the distance.
    void move(int dx, int dy, double seconds) override;

  private:
    void send(const INPUT* events, std::size_t count, const char* what);
    // One event at a time with the pause between them.
    void send_paced(const std::vector<INPUT>& events, std::chrono::milliseconds pause,
                    const char* what);

    Sender m_send;
    std::mutex m_mutex;
};

}  // namespace mavu::platform::win
