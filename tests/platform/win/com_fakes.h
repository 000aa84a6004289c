#pragma once
// Recording fakes of the COM interfaces the speech, session and master volume backends call.
// Each fake has the methods of its interface that the backends use, with the same signatures,
// records every call in the world's log and answers with the HRESULT the test scripted for it.

#include <windows.h>
// After windows.h, which they need.
#include <audiopolicy.h>
#include <objbase.h>
#include <wrl/client.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/com_error.h"
#include "platform/win/utf16.h"

namespace mavu::testing {

using Microsoft::WRL::ComPtr;
using platform::win::utf8_of;

/// What the fakes of one test saw: their calls in order, the threads they were called on, the
/// fakes alive now, and the HRESULT scripted for each method (S_OK when none is).
struct ComLog {
    std::mutex lock;
    std::vector<std::string> calls;
    std::set<std::thread::id> threads;
    std::map<std::string, HRESULT> results;
    std::atomic<int> alive{0};
    /// Called after each call is recorded, with its text; the test may change the world here.
    std::function<void(const std::string&)> after_call;

    HRESULT record(const std::string& method, const std::string& arguments = "") {
        HRESULT result = S_OK;
        {
            std::lock_guard guard(lock);
            calls.push_back(method + "(" + arguments + ")");
            threads.insert(std::this_thread::get_id());
            if (const auto found = results.find(method); found != results.end())
                result = found->second;
        }
        if (after_call) after_call(method + "(" + arguments + ")");
        return result;
    }
    std::vector<std::string> taken() {
        std::lock_guard guard(lock);
        auto all = std::move(calls);
        calls.clear();
        return all;
    }
};

/// Reference counting as COM objects have it; each fake counts itself alive in its log.
class FakeUnknown {
  public:
    explicit FakeUnknown(ComLog& log) : m_log(log) { ++m_log.alive; }
    virtual ~FakeUnknown() { --m_log.alive; }
    ULONG AddRef() { return ++m_refs; }
    ULONG Release() {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

  protected:
    ComLog& m_log;

  private:
    std::atomic<ULONG> m_refs{1};
};

/// A new fake, held by a ComPtr (its first reference).
template <class Fake, class... Args>
ComPtr<Fake> make_fake(Args&&... args) {
    // mingw's ComPtr::Attach adds a reference of its own: the pointer takes one, and the
    // fake's first is given back.
    auto* made = new Fake(std::forward<Args>(args)...);
    ComPtr<Fake> fake(made);
    made->Release();
    return fake;
}

/// A copy of the text in the task allocator, as COM hands texts over.
inline wchar_t* co_task_copy(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

inline std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

}  // namespace mavu::testing
