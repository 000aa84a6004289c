#pragma once
// Synthetic keyboard and mouse input on Wayland, through the desktop's RemoteDesktop portal
// (org.freedesktop.portal.RemoteDesktop, version 1 and later).

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/input.h"
#include "platform/linux/desktop_keys.h"
#include "platform/logger.h"

namespace mavu::linux_backend {

/// The Linux input event code (linux/input-event-codes.h) of a key name of the program's
/// vocabulary ("win" is KEY_LEFTMETA, "a" KEY_A, "+" the keypad's plus); -1 for a name not in
/// use. The codes are key positions: letters are where a US keyboard has them.
int evdev_code_for_key(std::string_view name);

/// The keysym the portal is sent for a character: what keysym_for_character gives for line
/// breaks, tabs and the other control characters (0: left out), else the keysym keyboard maps
/// carry for it (EuroSign for €, Cyrillic_zhe for ж), a Unicode keysym where none is named.
unsigned long portal_keysym_for_character(char32_t character);

/// Whether a character is on the US keyboard layout (printable ASCII, line break, tab): the
/// ones a desktop's layout is sure to type. The desktop drops a keysym its active layout lacks
/// without telling the sender.
bool on_us_layout(char32_t character);

/// Key presses, typing, wheel and pointer moves sent to the desktop through one remote desktop
/// session with a keyboard and a pointer. The session is created and started in the background
/// as soon as the object is made, and kept until it is destroyed: the desktop may ask the user
/// once, at that start, to allow it. Chords go as key codes, text as keysyms (one press and
/// release per character), the wheel as discrete steps, motion as relative moves.
///
/// When the user refuses, the start fails or the desktop later closes the session, one warning
/// says so and what it disables; from then on every call throws std::runtime_error with the
/// reason. Characters outside the US layout are sent, and named once in the log, since the
/// desktop may drop them. A call made while the desktop still waits for the user's answer
/// waits for it up to 30 s. Safe from several threads: each call runs alone.
class PortalInput final : public platform::Input {
  public:
    /// Connects to bus_address (the session bus when empty). desktop decides the wheel's scale
    /// when the portal's own implementation cannot be told. terminal, when given, is told too
    /// that the desktop may ask the user, and when the input turns off (written from the
    /// input's own thread as well; it must outlive the input). Throws
    /// std::runtime_error when there is no session bus, or no RemoteDesktop portal on it.
    PortalInput(platform::Logger& log, Desktop desktop, const std::string& bus_address = "",
                std::ostream* terminal = nullptr);
    /// Closes the session.
    ~PortalInput() override;

    void press(const std::string& key) override;
    void hotkey(const std::vector<std::string>& keys) override;
    void type(const std::string& text) override;
    /// One notch is the distance of one notch of a real wheel on the desktop (see the .cpp).
    void scroll(int notches) override;
    /// Relative motion in steps of about 10 ms along a straight line.
    void move(int dx, int dy, double seconds) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace mavu::linux_backend
