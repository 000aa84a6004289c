#pragma once
// COM on the calling thread for the length of a call: the services are used from the listening
// thread and from worker threads, and each thread needs COM set up before the shell's objects.

#include <objbase.h>

#include "platform/win/win_error.h"

namespace mavu::platform::win {

/// Initialises COM (single-threaded apartment, which the shell's objects ask for) on the
/// calling thread and undoes it when it goes. A thread that already has COM in either apartment
/// keeps it as it is. Throws OsError when COM cannot be initialised.
class ComScope {
  public:
    ComScope() {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A thread already in the multithreaded apartment can use the objects as it is.
        if (result == RPC_E_CHANGED_MODE) return;
        check(result, "CoInitializeEx");
        m_initialised = true;
    }
    ~ComScope() {
        if (m_initialised) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool m_initialised = false;
};

}  // namespace mavu::platform::win
