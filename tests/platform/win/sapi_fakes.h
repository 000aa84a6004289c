/*
 * Lets speech code run without real voices while the calls it makes are logged in order. FakeSapi
 * creates the voice and opens categories from one shared SapiWorld; a category gives a token list,
 * the list gives tokens, and a token goes back to the voice through SetVoice. The interface
 * methods log themselves first, and the HRESULT the log gives back decides whether they succeed.
 * Speak can be held open from another thread, with the flags for that and the log's lines guarded
 * by the same lock.
 */
#pragma once
// Recording fakes of ISpVoice, ISpObjectTokenCategory, IEnumSpObjectTokens and ISpObjectToken,
// and the Api that hands them to the speech engine.

#include <sapi.h>
#include <sperror.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com_fakes.h"
#include "platform/win/speech_sapi.h"

namespace mavu::testing {

/// The voices installed: token ids by category id; and the log of the calls.
struct SapiWorld {
    ComLog log;
    // The ids are enumerated in the order given. A category with no ids opens and lists nothing,
    // while one that is absent fails to open.
    std::map<std::wstring, std::vector<std::wstring>> categories;
    /// While true, Speak does not return (the test lets it go with finish_speaking).
    bool hold_speech = false;
    // Read and written under log.lock, like hold_speech.
    bool speaking = false;
    // Signals changes of both flags, so waiters recheck their own condition and notify_all is
    // used.
    std::condition_variable changed;

    // The flag changes under the lock, so a Speak about to wait cannot miss it. The lock is
    // released before the notification, so the woken thread can take it at once.
    void finish_speaking() {
        {
            std::lock_guard guard(log.lock);
            hold_speech = false;
        }
        changed.notify_all();
    }
    // Set hold_speech before speech starts. Without it Speak sets and clears speaking without
    // letting go of the lock, and this would wait on.
    void wait_until_speaking() {
        std::unique_lock guard(log.lock);
        changed.wait(guard, [&] { return speaking; });
    }
};

class FakeToken : public FakeUnknown {
  public:
    FakeToken(ComLog& log, std::wstring id) : FakeUnknown(log), m_id(std::move(id)) {}
    HRESULT GetId(LPWSTR* id) {
        const HRESULT result = m_log.record("GetId", utf8_of(m_id));
        if (SUCCEEDED(result)) *id = co_task_copy(m_id);
        return result;
    }
    // Reads the id without a log line, so SetVoice does not add a GetId that the engine never
    // called.
    const std::wstring& id() const { return m_id; }

  private:
    std::wstring m_id;
};

class FakeTokenList : public FakeUnknown {
  public:
    FakeTokenList(ComLog& log, std::vector<std::wstring> ids)
        : FakeUnknown(log), m_ids(std::move(ids)) {}
    // Hands out one token at a time, however many are wanted, so fetched must not be null. With
    // two ids the calls give S_OK, S_OK, then S_FALSE with 0 fetched. S_FALSE passes SUCCEEDED, so
    // a caller has to test for S_OK or the count to stop.
    HRESULT Next(ULONG wanted, FakeToken** tokens, ULONG* fetched) {
        const HRESULT result = m_log.record("Next", std::to_string(wanted));
        if (FAILED(result)) return result;
        if (m_next == m_ids.size()) {
            *fetched = 0;
            return S_FALSE;
        }
        *tokens = new FakeToken(m_log, m_ids[m_next++]);
        *fetched = 1;
        return S_OK;
    }

  private:
    std::vector<std::wstring> m_ids;
    std::size_t m_next = 0;
};

class FakeCategory : public FakeUnknown {
  public:
    FakeCategory(ComLog& log, std::vector<std::wstring> ids)
        : FakeUnknown(log), m_ids(std::move(ids)) {}
    // The filters are only logged, as "all" or "attributes" with a "+" when optional ones are
    // given; the list holds all the ids either way.
    HRESULT EnumTokens(LPCWSTR required, LPCWSTR optional, FakeTokenList** tokens) {
        const HRESULT result = m_log.record(
            "EnumTokens", std::string(required ? "attributes" : "all") + (optional ? "+" : ""));
        if (SUCCEEDED(result)) *tokens = new FakeTokenList(m_log, m_ids);
        return result;
    }

  private:
    std::vector<std::wstring> m_ids;
};

class FakeVoice : public FakeUnknown {
  public:
    explicit FakeVoice(SapiWorld& world) : FakeUnknown(world.log), m_world(world) {}
    HRESULT SetRate(long rate) { return m_log.record("SetRate", std::to_string(rate)); }
    HRESULT SetVolume(USHORT volume) { return m_log.record("SetVolume", std::to_string(volume)); }
    HRESULT SetVoice(FakeToken* token) { return m_log.record("SetVoice", utf8_of(token->id())); }
    // Logs the call, then blocks while hold_speech is set, even when the logged result is a
    // failure.
    HRESULT Speak(LPCWSTR text, DWORD flags, ULONG* stream) {
        const HRESULT result =
            m_log.record("Speak", utf8_of(text) + ", flags " + std::to_string(flags) +
                                      (stream ? ", stream" : ""));
        std::unique_lock guard(m_log.lock);
        m_world.speaking = true;
        m_world.changed.notify_all();
        // Waiting releases the lock, so other threads can log calls and finish_speaking can clear
        // the flag.
        m_world.changed.wait(guard, [&] { return !m_world.hold_speech; });
        m_world.speaking = false;
        // Marks the end of speech, so the log shows which calls came during it. The lock is
        // already held here, so the line is added directly.
        m_log.calls.push_back("Speak returns");
        return result;
    }

  private:
    SapiWorld& m_world;
};

/// What the engine gets in place of SapiApi.
struct FakeSapi {
    using Voice = FakeVoice;
    using Category = FakeCategory;
    using TokenList = FakeTokenList;
    using Token = FakeToken;

    // Copies of this struct share one world. The voice keeps only a reference to it, so the world
    // must outlive the voice.
    std::shared_ptr<SapiWorld> world;

    ComPtr<FakeVoice> create_voice() {
        platform::win::check(world->log.record("CoCreateInstance", "SpVoice"),
                             "CoCreateInstance(SpVoice)");
        return make_fake<FakeVoice>(*world);
    }
    ComPtr<FakeCategory> open_category(const std::wstring& id) {
        world->log.record("OpenCategory", utf8_of(id));
        // Registry key names ignore case.
        auto found = world->categories.begin();
        // A linear search, because the map's own lookup tells upper from lower case.
        while (found != world->categories.end() && !platform::win::same_token(found->first, id))
            ++found;
        if (found == world->categories.end())
            throw platform::win::ComError("ISpObjectTokenCategory::SetId", SPERR_NOT_FOUND);
        return make_fake<FakeCategory>(world->log, found->second);
    }
};

}  // namespace mavu::testing
