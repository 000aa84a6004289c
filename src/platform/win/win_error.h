#pragma once
// Failed Windows calls as exceptions: the call that failed and the system's own message.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/errors.h"

namespace mavu::platform::win {

/// The system's message for an error code (a Win32 error or an HRESULT), without the trailing
/// line break, followed by the code in hex: "Access is denied. (0x5)". A code the system has no
/// text for reads "error 0x...".
std::string system_message(DWORD code);

/// An OsError naming the call and what the system says about code: "what: message (0x..)".
OsError os_error(std::string_view what, DWORD code);

/// Throws os_error(what, GetLastError()).
[[noreturn]] void throw_last_error(std::string_view what);

/// Throws os_error(what, result) when result is a failure HRESULT.
void check(HRESULT result, std::string_view what);

}  // namespace mavu::platform::win
