#include "platform/win/com_error.h"

#include <audioclient.h>
#include <sperror.h>

#include <cstdio>

#include "platform/win/utf16.h"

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

std::string system_message(HRESULT code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return utf8_of(text);
}

}  // namespace

std::string hresult_text(HRESULT code) {
    std::string meaning = system_message(code);
    if (meaning.empty())
        for (const auto& row : k_named_codes)
            if (row.code == code) meaning = row.name;
    if (meaning.empty()) meaning = "error";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    return meaning + " (" + hex + ")";
}

ComError::ComError(const std::string& call, HRESULT code)
    : std::runtime_error(call + " failed: " + hresult_text(code)), m_code(code) {}

void check(HRESULT code, const char* call) {
    if (FAILED(code)) throw ComError(call, code);
}

}  // namespace mavu::platform::win
