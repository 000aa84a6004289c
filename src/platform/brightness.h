#pragma once

namespace mavu::platform {

/// The screen's brightness, in percent of its range. Called by the listening thread's rules,
/// one call at a time. Both calls throw std::runtime_error, saying why, when there is no screen
/// brightness to reach or it refuses the change (no backlight, no monitor that answers, no
/// right to set it, or none on this build).
class Brightness {
  public:
    virtual ~Brightness() = default;
    /// The brightness now, 0 .. 100.
    virtual int current() = 0;
    /// Moves the brightness to the percentage, on a real screen as a fade of small steps over a
    /// fraction of a second, and returns when it is there. Any percentage may be given: the
    /// screen goes to it limited to 0 .. 100. A step that fails ends the fade there and throws.
    virtual void fade_to(int percent) = 0;
};

}  // namespace mavu::platform
