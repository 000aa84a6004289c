#pragma once

#include <string>
#include <string_view>

#include "platform/browser.h"

namespace mavu::platform::win {

/// Whether the text is an address the browser is given: it starts with "http://" or
/// "https://" (the scheme in any letter case) and has something after it. Every page the
/// program opens is one; a file, a "javascript:" or another program's scheme is not.
bool is_web_address(std::string_view text);

/// Opens addresses in the default web browser through the shell (ShellExecuteExW "open"), as
/// Windows opens a link: the address is handed over exactly as given.
class ShellBrowser final : public platform::Browser {
  public:
    /// Returns once the shell has handed the address over. Throws std::invalid_argument for
    /// text that is not a web address (nothing is started) and OsError with the shell's reason
    /// when it cannot be opened. Safe from every thread (COM is set up for the call).
    void open(const std::string& address) override;
};

}  // namespace mavu::platform::win
