#pragma once
// COM calls report failure as an HRESULT; the program reports it as an exception that names the
// call and says what the code means.

#include <windows.h>

#include <stdexcept>
#include <string>

namespace mavu::platform::win {

/// A COM or Win32 call that failed: what() is "CALL failed: MEANING (0xHHHHHHHH)".
class ComError : public std::runtime_error {
  public:
    ComError(const std::string& call, HRESULT code);
    HRESULT code() const { return m_code; }

  private:
    HRESULT m_code;
};

/// What the code means: the system's message for it (without its line break), else the name of
/// a speech or audio code the system has no message for, else "error"; then the code in hex.
std::string hresult_text(HRESULT code);

/// Throws ComError(call, code) when code is a failure; success codes (S_FALSE too) return.
void check(HRESULT code, const char* call);

}  // namespace mavu::platform::win
