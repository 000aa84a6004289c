#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace mavu::linux_backend {

class X11Connection;

/// Top-level windows on the X display: the root window's children and the clients a window
/// manager lists (_NET_CLIENT_LIST), override-redirect windows (menus, tooltips) left out. A
/// title is _NET_WM_NAME, else WM_NAME. Hiding withdraws a window (the window manager takes it
/// off the screen and the task bar); showing maps it again. Safe from several threads.
class X11WindowSearch final : public platform::WindowSearch {
  public:
    /// Connects to display_name, or $DISPLAY when empty; throws std::runtime_error when there
    /// is no display.
    explicit X11WindowSearch(const std::string& display_name = "");
    ~X11WindowSearch() override;

    int hide(const std::string& title_part) override;
    int show(const std::string& title_part) override;

  private:
    std::vector<unsigned long> find(const std::string& title_part);

    std::unique_ptr<X11Connection> m_x;
    std::mutex m_mutex;
};

}  // namespace mavu::linux_backend
