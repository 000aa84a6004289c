#pragma once
// Time, waits and background tasks. Every wait and every worker of the assistant goes through
// here, so the simulated backend can run them on virtual time, one at a time, deterministically.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace mavu::platform {

/// Local civil time (the wall clock as the user reads it), microsecond resolution.
using LocalTime = std::chrono::local_time<std::chrono::microseconds>;

/// A mutual-exclusion lock that is safe to hold across waits. Satisfies BasicLockable, so it
/// works with std::lock_guard and std::unique_lock.
class Mutex {
  public:
    virtual ~Mutex() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    /// The local date and time now.
    virtual LocalTime now() = 0;
    /// Blocks the calling thread for the given number of seconds (negative counts as 0).
    virtual void sleep(double seconds) = 0;
    /// Starts body on a background thread of its own that ends with the process. An exception
    /// that escapes body ends that task only. May be called from any thread.
    virtual void start_task(std::string name, std::function<void()> body) = 0;
    /// A lock that the tasks of this clock can share.
    virtual std::unique_ptr<Mutex> make_mutex() = 0;
};

}  // namespace mavu::platform
