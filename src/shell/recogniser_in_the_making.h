#pragma once
// The offline recogniser is made on a thread of its own at start-up: building its command model
// takes seconds on a first start, and the window, the tray and the greeting need not wait for
// it. A listen that comes before it is ready waits for it, and the window says so meanwhile.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/recogniser.h"
#include "platform/status_display.h"

namespace mavu {

/// What the window says while the first listen waits for the recogniser.
inline constexpr const char* k_getting_ready =
    "Getting ready to listen: building the speech model (a few seconds)...";

class RecogniserInTheMaking final : public platform::Recogniser {
  public:
    using Make = std::function<std::unique_ptr<platform::Recogniser>()>;

    /// Starts make on a thread of its own. make must return a recogniser; what it throws is
    /// thrown by every listen.
    explicit RecogniserInTheMaking(Make make);

    /// From now on a listen that waits says so on display (the Output label, the microphone
    /// dimmed) and puts the wake prompt back once the recogniser is ready; when a listen is
    /// waiting already, display is told at once. Any thread.
    void show_waits_on(platform::StatusDisplay& display);

    /// Whether the recogniser has been made (or failed to be).
    bool ready() const;

    platform::Phrase listen() override;
    std::string recognise(const platform::Phrase& phrase, const std::string& language) override;

  private:
    // Shared with the making thread, which may outlive this object while the process ends.
    struct Making {
        mutable std::mutex lock;
        std::condition_variable done_changed;
        bool done = false;
        std::unique_ptr<platform::Recogniser> made;
        std::exception_ptr failure;
        platform::StatusDisplay* display = nullptr;
        bool waiting = false;
    };

    platform::Recogniser& made();

    std::shared_ptr<Making> m_making;
};

}  // namespace mavu
