#pragma once
// timer_count: the amount of the most recently set timer or reminder, kept for the whole run.

#include <atomic>
#include <memory>
#include <string>

namespace mavu::commands {

/// Written by the timer and reminder handlers on the listening thread; safe to read from any
/// thread at any time. Workers do not count against it: each keeps the amount it was started
/// with, so a later timer cannot make an older one fire early, late or never.
class TimerCount {
  public:
    TimerCount() = default;
    /// Copies take the value of the moment, so family state can still be copied or reset as a
    /// whole (on one thread).
    TimerCount(const TimerCount& other) : m_text(other.m_text.load()) {}
    TimerCount& operator=(const TimerCount& other) {
        m_text.store(other.m_text.load());
        return *this;
    }

    void set(std::string text) {
        m_text.store(std::make_shared<const std::string>(std::move(text)));
    }
    /// Empty until the first timer or reminder.
    std::string text() const {
        const auto p = m_text.load();
        return p ? *p : std::string();
    }

  private:
    std::atomic<std::shared_ptr<const std::string>> m_text;
};

}  // namespace mavu::commands
