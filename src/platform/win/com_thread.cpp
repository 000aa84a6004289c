/*
 * Runs jobs one at a time on a single COM thread while callers on other threads block until their
 * own is done. A caller queues a pointer to a job on its stack; the loop runs it without holding
 * the lock and stores what it throws for the caller to rethrow. One lock guards the queue and the
 * flags.
 */
#include "platform/win/com_thread.h"

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include "platform/win/com_error.h"

namespace mavu::platform::win {

ComThread::ComThread() {
    // m_thread is declared last, so the members the loop uses exist before it starts.
    m_thread = std::thread([this] { loop(); });
    HRESULT code = S_OK;
    {
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [&] { return m_started.has_value(); });
        code = *m_started;
    }
    if (FAILED(code)) {
        // Destroying a std::thread that is still joinable would end the program.
        m_thread.join();
        throw ComError("CoInitializeEx", code);
    }
}

ComThread::~ComThread() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool ComThread::is_current() const {
    return std::this_thread::get_id() == m_thread.get_id();
}

void ComThread::loop() {
    const HRESULT code = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        std::lock_guard lock(m_lock);
        m_started = code;
        m_done.notify_all();
    }
    if (FAILED(code)) return;
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) break;  // stopping, and nothing left to run
            job = m_queue.front();
            m_queue.pop_front();
        }
        try {
            job->work();
        } catch (...) {
            job->error = std::current_exception();
        }
        // Marked and announced under the lock: once the caller can see it, the job is not
        // touched again.
        std::lock_guard lock(m_lock);
        job->done = true;
        // Several callers may wait here, each for its own job, so all are woken.
        m_done.notify_all();
    }
    CoUninitialize();
}

void ComThread::execute(std::function<void()> work) {
    // Queued from here, the job would wait for the very loop that is busy running its caller.
    if (is_current()) {
        work();
        return;
    }
    Job job{std::move(work), nullptr, false};
    {
        std::unique_lock lock(m_lock);
        m_queue.push_back(&job);
        m_wake.notify_one();
        m_done.wait(lock, [&] { return job.done; });
    }
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace mavu::platform::win
