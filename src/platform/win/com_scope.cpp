#include "platform/win/com_scope.h"

#include <objbase.h>

#include "platform/win/system_error.h"

namespace mavu::platform::win {

ComScope::ComScope() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // RPC_E_CHANGED_MODE: the thread runs a single-threaded apartment of its own, which serves.
    if (hr == RPC_E_CHANGED_MODE) return;
    check_hresult(hr, "CoInitializeEx");
    m_started = true;  // S_OK and S_FALSE each want their CoUninitialize
}

ComScope::~ComScope() {
    if (m_started) CoUninitialize();
}

}  // namespace mavu::platform::win
