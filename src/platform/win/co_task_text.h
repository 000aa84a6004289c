#pragma once
// Texts that COM hands over in memory of its task allocator (token ids, session identifiers).

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <string>

#include "platform/win/utf16.h"

namespace mavu::platform::win {

/// Owns a text from the task allocator, received through out(), and frees it.
class CoTaskText {
  public:
    CoTaskText() = default;
    CoTaskText(const CoTaskText&) = delete;
    CoTaskText& operator=(const CoTaskText&) = delete;
    ~CoTaskText() { CoTaskMemFree(m_text); }

    /// The address a COM call writes the text's pointer to; a text held before is freed.
    wchar_t** out() {
        CoTaskMemFree(m_text);
        m_text = nullptr;
        return &m_text;
    }
    /// The text, UTF-16; empty when none was written.
    std::wstring wide() const { return m_text ? std::wstring(m_text) : std::wstring(); }
    std::string utf8() const { return utf8_of(wide()); }

  private:
    wchar_t* m_text = nullptr;
};

}  // namespace mavu::platform::win
