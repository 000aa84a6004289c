#pragma once

#include <string>

namespace mavu::platform {

class Browser {
  public:
    virtual ~Browser() = default;
    /// Opens the address, exactly as given, in the default web browser.
    virtual void open(const std::string& address) = 0;
};

}  // namespace mavu::platform
