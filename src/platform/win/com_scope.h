#pragma once
// COM on the calling thread. The assistant calls services from its listening thread and from
// worker threads, so each call that uses COM makes sure its own thread has it.

namespace mavu::platform::win {

/// The apartment a thread asks for: the multithreaded one serves most objects; the shell's
/// (shell links, ShellExecuteEx) ask for a single-threaded one.
enum class Apartment { Multi, Single };

/// Initialises COM on the calling thread in the apartment asked for, for the scope's life. A
/// thread that already has COM in the other apartment keeps it, and nothing is undone at the
/// end. Throws SystemError when COM cannot start.
class ComScope {
  public:
    explicit ComScope(Apartment apartment = Apartment::Multi);
    ~ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool m_started = false;
};

}  // namespace mavu::platform::win
