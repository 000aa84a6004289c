#pragma once

#include <string>

namespace mavu::platform {

/// The default web browser. Called from any thread (the rules, the tray's menu, start-up).
class Browser {
  public:
    virtual ~Browser() = default;
    /// Opens the address, exactly as given, in the default web browser, and returns once the
    /// system has taken it over, without waiting for the page. Callers give http:// or https://
    /// addresses only. Throws std::runtime_error when the browser cannot be started; a backend
    /// may refuse any other kind of address with std::invalid_argument, starting nothing.
    virtual void open(const std::string& address) = 0;
};

}  // namespace mavu::platform
