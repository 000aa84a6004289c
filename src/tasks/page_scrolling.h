#pragma once
// Page scrolling workers: each turns the mouse wheel a few notches every tenth of a second for
// about a hundred seconds, on a task of its own, while the assistant goes on listening.

#include <memory>

#include "core/services.h"

namespace mavu::tasks {

/// Wheel notches per step: up towards the top of the page, down towards its end.
inline constexpr int k_scroll_up = 3;
inline constexpr int k_scroll_down = -3;
/// Steps of one worker, one every 0.1 s.
inline constexpr int k_scroll_steps = 1000;

/// The workers started from one assistant. No command finds or stops a worker; they stop by
/// themselves after their steps or at the first failed wheel step, and all of them stop when
/// the owner asks (at the latest when it is destroyed, before the services they use go away).
class PageScrolling {
  public:
    PageScrolling();
    ~PageScrolling();
    PageScrolling(const PageScrolling&) = delete;
    PageScrolling& operator=(const PageScrolling&) = delete;

    /// Starts one more worker turning the wheel by notches per step.
    void start(Services& io, int notches);

    /// Asks every worker to end before its next step; workers started later end at once.
    /// Destruction asks too, then waits (a bounded time) for the running ones to have ended.
    void stop_all();

    /// Workers running now.
    int running() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace mavu::tasks
