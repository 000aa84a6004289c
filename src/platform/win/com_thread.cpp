#include "platform/win/com_thread.h"

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include "platform/win/com_error.h"

namespace mavu::platform::win {

ComThread::ComThread() {
    std::promise<long> started;
    auto result = started.get_future();
    m_thread = std::thread([this, &started] { loop(started); });
    const HRESULT code = result.get();
    if (FAILED(code)) {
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

void ComThread::loop(std::promise<long>& started) {
    const HRESULT code = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    started.set_value(code);
    if (FAILED(code)) return;
    for (;;) {
        std::packaged_task<void()>* task = nullptr;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty()) break;  // stopping, and nothing left to run
            task = m_queue.front();
            m_queue.pop_front();
        }
        (*task)();
    }
    CoUninitialize();
}

void ComThread::execute(std::function<void()> work) {
    if (is_current()) {
        work();
        return;
    }
    std::packaged_task<void()> task(std::move(work));
    auto done = task.get_future();
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(&task);
    }
    m_wake.notify_one();
    done.get();
}

}  // namespace mavu::platform::win
