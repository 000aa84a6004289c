#pragma once
// The system's own words for an error code, for the texts the program shows and logs.

#include <string>

namespace mavu::platform::win {

/// The system's message for a Win32 error or an HRESULT, without its final full stop and line
/// break; messages of a module's own codes (winhttp.dll's) come from that module when it is
/// named. A code without a message gives "error 0x800401F0" (the code in hex).
std::string system_message(unsigned long code, const wchar_t* module = nullptr);

}  // namespace mavu::platform::win
