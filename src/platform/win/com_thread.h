#pragma once
// A thread of its own for the COM objects of one service. COM objects belong to the apartment
// they were made in, and the assistant calls its services from the listening thread, worker
// threads and the ending-event thread; each service makes and uses its objects on its own
// thread instead, initialised once, in the multithreaded apartment.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace mavu::platform::win {

class ComThread {
  public:
    /// Starts the thread and initialises COM on it. Throws ComError when COM cannot be
    /// initialised there (the thread is ended again).
    ComThread();
    /// Runs what is already queued, then ends COM on the thread and the thread itself. No
    /// request may start once the destructor has.
    ~ComThread();
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;

    /// Runs work on the thread after every earlier request, waits for it, and returns its
    /// result or throws what it threw. Called on the thread itself (from inside work), it runs
    /// work at once. Safe from every thread.
    template <class Work>
    auto run(Work&& work) -> std::invoke_result_t<Work&> {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            execute([&] { work(); });
        } else {
            std::optional<Result> result;
            execute([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }

    /// True on the thread that runs the work.
    bool is_current() const;

  private:
    /// One request; it lives on the caller's stack until done.
    struct Job {
        std::function<void()> work;
        std::exception_ptr error;
        bool done = false;
    };

    void execute(std::function<void()> work);
    void loop();

    // Only members of this object carry the hand-over between the threads: the caller may leave
    // as soon as it sees its job done, so the thread touches nothing of the caller's after that.
    std::mutex m_lock;
    std::condition_variable m_wake;  ///< a job was queued, or the thread is to stop
    std::condition_variable m_done;  ///< a job was done, or the thread has started
    std::deque<Job*> m_queue;
    bool m_stop = false;
    std::optional<long> m_started;  ///< CoInitializeEx's result, once the thread has it
    std::thread m_thread;
};

}  // namespace mavu::platform::win
