#pragma once
// Shared plumbing of the X11 backends: opening a display and reporting protocol errors as
// exceptions instead of Xlib's default of ending the process.

#include <memory>
#include <string>

struct _XDisplay;

namespace mavu::linux_backend {

/// One connection to an X server, closed on destruction.
class X11Connection {
  public:
    /// Connects to display_name, or to $DISPLAY when it is empty. Throws std::runtime_error
    /// when there is no display to connect to.
    explicit X11Connection(const std::string& display_name = "");
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* display() const { return m_display; }
    /// Waits until the server has handled every request sent so far; throws
    /// std::runtime_error with what when one of them failed.
    void sync_or_throw(const std::string& what);
    /// Waits as above and forgets any error (for requests whose failure is expected).
    void sync_ignoring_errors();

  private:
    _XDisplay* m_display = nullptr;
};

}  // namespace mavu::linux_backend
