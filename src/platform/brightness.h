#pragma once

namespace mavu::platform {

class Brightness {
  public:
    virtual ~Brightness() = default;
    /// Current screen brightness, 0 .. 100.
    virtual int current() = 0;
    /// Fades the screen brightness to the percentage; returns when done.
    virtual void fade_to(int percent) = 0;
};

}  // namespace mavu::platform
