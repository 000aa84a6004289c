#pragma once
// Failures of Windows calls as exceptions that name the call and carry the system's own message,
// so that a log line says what failed and why ("SendInput: Access is denied. (error 5)").

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace mavu::platform::win {

/// A Windows call that failed; what() is "CALL: MESSAGE (error CODE)".
class SystemError : public std::runtime_error {
  public:
    SystemError(const std::string& call, long code);
    /// The Win32 error code or the HRESULT.
    long code() const { return m_code; }

  private:
    long m_code;
};

/// The system's text for a Win32 error code or an HRESULT, without the trailing line break;
/// nothing when it has none.
std::optional<std::string> system_text(long code, const wchar_t* module = nullptr);

/// system_text, or "unknown error" when the system has none. Codes of a module's own
/// (winhttp.dll's) are looked up in that module first when it is named.
std::string system_message(long code, const wchar_t* module = nullptr);

/// Throws SystemError for call with GetLastError()'s code.
[[noreturn]] void throw_last_error(const std::string& call);

/// Throws SystemError for call when hr is a failure; returns hr (S_OK, S_FALSE) otherwise.
HRESULT check_hresult(HRESULT hr, const std::string& call);

}  // namespace mavu::platform::win
