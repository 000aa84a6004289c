#include "platform/win/com_scope.h"

#include <objbase.h>

#include "platform/win/system_error.h"

namespace mavu::platform::win {

ComScope::ComScope(Apartment apartment) {
    const HRESULT hr = CoInitializeEx(
        nullptr, apartment == Apartment::Multi ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE: the thread is in the other apartment already, which serves.
    if (hr == RPC_E_CHANGED_MODE) return;
    check_hresult(hr, "CoInitializeEx");
    m_started = true;  // S_OK and S_FALSE each want their CoUninitialize
}

ComScope::~ComScope() {
    if (m_started) CoUninitialize();
}

}  // namespace mavu::platform::win
