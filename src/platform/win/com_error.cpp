/*
 * Turns a failed HRESULT into an exception that names the call and explains the code. check()
 * throws the ComError, whose message comes from hresult_text(): the system's own text first, then
 * the table here, then a plain "error".
 */
#include "platform/win/com_error.h"

#include <audioclient.h>
#include <sperror.h>

#include <cstdio>

#include "platform/win/system_error.h"

namespace mavu::platform::win {
namespace {

struct NamedCode {
    HRESULT code;
    const char* name;
};

// Codes of the speech and audio services that FormatMessage does not know (their texts live in
// those services' own headers only).
constexpr NamedCode k_named_codes[] = {
    {SPERR_NOT_FOUND, "SPERR_NOT_FOUND: the speech token or category is not there"},
    {AUDCLNT_E_DEVICE_INVALIDATED, "AUDCLNT_E_DEVICE_INVALIDATED: the audio device has gone"},
    {AUDCLNT_E_SERVICE_NOT_RUNNING,
     "AUDCLNT_E_SERVICE_NOT_RUNNING: the audio service is not running"},
};

}  // namespace

std::string hresult_text(HRESULT code) {
    std::string meaning = system_text(code).value_or("");
    if (meaning.empty())
        for (const auto& row : k_named_codes)
            if (row.code == code) meaning = row.name;
    if (meaning.empty()) meaning = "error";
    char hex[16];
    // HRESULT is signed; as a 32-bit unsigned long a failure prints as eight digits, so E_FAIL
    // gives 0x80004005. With its prefix and terminator that takes 11 of the 16 characters.
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    return meaning + " (" + hex + ")";
}

ComError::ComError(const std::string& call, HRESULT code)
    : std::runtime_error(call + " failed: " + hresult_text(code)), m_code(code) {}

void check(HRESULT code, const char* call) {
    if (FAILED(code)) throw ComError(call, code);
}

}  // namespace mavu::platform::win
