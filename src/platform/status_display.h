#pragma once

#include <string>

namespace mavu::platform {

/// What the main window shows. Any thread may call; the window applies the changes on its own
/// thread in the order they were asked for, and the caller does not wait.
class StatusDisplay {
  public:
    virtual ~StatusDisplay() = default;
    /// The Output label: status and answers.
    virtual void show(const std::string& text) = 0;
    /// The Said label: the recognised utterance.
    virtual void said(const std::string& text) = 0;
    /// The microphone indicator's opacity (0, 1, 0.1).
    virtual void microphone(double opacity) = 0;
};

}  // namespace mavu::platform
