#pragma once
// COM on the calling thread. The assistant calls services from its listening thread and from
// worker threads, so each call that uses COM makes sure its own thread has it.

namespace mavu::platform::win {

/// Initialises COM on the calling thread (multithreaded apartment) for the scope's life. A
/// thread that already has COM in another apartment keeps it, and nothing is undone at the
/// end. Throws SystemError when COM cannot start.
class ComScope {
  public:
    ComScope();
    ~ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool m_started = false;
};

}  // namespace mavu::platform::win
