#include "tasks/page_scrolling.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace mavu::tasks {

struct PageScrolling::Shared {
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

namespace {

// Long enough for a worker between two steps (a 0.1 s wait and one wheel event) to notice.
constexpr auto k_stop_wait = std::chrono::seconds(2);

template <typename StopFlag>
void page_scrolling(Services& io, int notches, const StopFlag& stop) {
    for (int pgscrltmr = 0; pgscrltmr != k_scroll_steps; ++pgscrltmr) {
        if (stop()) return;
        try {
            io.keys.scroll(notches);
        } catch (const std::exception& e) {
            io.log().debug(std::string("page scrolling: ") + e.what());
            io.display().show("Page scrolling stopped");
            io.clock().sleep(2);
            return;
        }
        io.clock().sleep(0.1);
    }
}

}  // namespace

PageScrolling::PageScrolling() : m_shared(std::make_shared<Shared>()) {}

// The workers use the services; they must be gone before the owner's services are.
PageScrolling::~PageScrolling() {
    stop_all();
    std::unique_lock lock(m_shared->mutex);
    m_shared->ended.wait_for(lock, k_stop_wait, [&] { return m_shared->running == 0; });
}

void PageScrolling::start(Services& io, int notches) {
    auto shared = m_shared;
    {
        std::lock_guard lock(shared->mutex);
        ++shared->running;
    }
    // The count goes down however the worker ends: its steps done, a failure, a stop, the task
    // being dropped, or the task never starting.
    std::shared_ptr<void> leave(nullptr, [shared](void*) {
        std::lock_guard lock(shared->mutex);
        --shared->running;
        shared->ended.notify_all();
    });
    io.clock().start_task("page_scrolling", [&io, notches, shared, leave] {
        page_scrolling(io, notches, [&] { return shared->stop.load(); });
    });
}

void PageScrolling::stop_all() {
    m_shared->stop = true;
}

int PageScrolling::running() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->running;
}

}  // namespace mavu::tasks
