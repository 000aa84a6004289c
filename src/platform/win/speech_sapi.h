#pragma once
// Speech through SAPI 5: an ISpVoice made and used on a thread of its own, its voice chosen by
// token among the voices of the token's category.
//
// The logic is a template over the COM interfaces it calls (SapiApi below), so that tests run
// it against recording fakes of them; the program uses SapiSpeechEngine.

#include <windows.h>
// After windows.h, which they need.
#include <sapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/speech_engine.h"
#include "platform/win/co_task_text.h"
#include "platform/win/com_error.h"
#include "platform/win/com_thread.h"
#include "platform/win/utf16.h"

namespace mavu::platform::win {

/// The words per minute SAPI's rate 0 stands for: the usual default rate of its voices.
inline constexpr int k_sapi_default_words_per_minute = 200;

/// SAPI's rate adjustment for a rate in words per minute. Each step of SAPI's scale is a tenth
/// of its way to three times (10) or a third (-10) of the voice's default rate, so the step is
/// 10 × log3(rate / 200), rounded to the nearest and kept within -10..10; 0 and below are -10.
long sapi_rate(int words_per_minute);

/// SAPI's volume (0..100) for the program's volume, where 100 and above is full.
USHORT sapi_volume(int volume);

/// The category a voice token belongs to: the registry key above the token's "Tokens" key
/// ("...\Speech\Voices" for "...\Speech\Voices\Tokens\NAME"). Throws std::invalid_argument for
/// a text that is not of that form.
std::wstring voice_category_of(std::wstring_view token);

/// Token ids are registry paths: they compare as the registry compares key names, ignoring case.
bool same_token(std::wstring_view a, std::wstring_view b);

/// The COM objects the program's engine uses. Every member is called on the engine's thread.
struct SapiApi {
    using Voice = ISpVoice;
    using Category = ISpObjectTokenCategory;
    using TokenList = IEnumSpObjectTokens;
    using Token = ISpObjectToken;

    /// A new SpVoice.
    Microsoft::WRL::ComPtr<ISpVoice> create_voice();
    /// The token category with that registry path; throws ComError when it is not there.
    Microsoft::WRL::ComPtr<ISpObjectTokenCategory> open_category(const std::wstring& id);
};

/// The engine over the COM objects of Api. One engine is shared by every thread: each call runs
/// on the engine's own thread, in the order the calls were made, and waits for its end.
template <class Api>
class BasicSapiSpeechEngine final : public SpeechEngine {
  public:
    /// Makes the voice and selects the English voice (k_english_voice). Throws ComError when
    /// COM or SAPI fails, std::invalid_argument when no voice has the English voice's token.
    explicit BasicSapiSpeechEngine(Api api = Api{}) : m_thread() {
        m_thread.run([&] {
            m_com.emplace(Com{std::move(api), nullptr});
            try {
                m_com->voice = m_com->api.create_voice();
                select(k_english_voice);
            } catch (...) {
                m_com.reset();  // on this thread, where the objects were made
                throw;
            }
        });
    }

    ~BasicSapiSpeechEngine() override {
        // The objects go on the thread they were made on.
        m_thread.run([&] { m_com.reset(); });
    }

    /// token: the registry path of a SAPI voice token (the program's tokens are SAPI's own). The
    /// voice is looked for among the voices of the token's category. Throws
    /// std::invalid_argument when none has the token (the message lists those there) and
    /// ComError when SAPI fails; the voice stays as it was.
    void set_voice(const std::string& token) override {
        m_thread.run([&] { select(token); });
    }

    /// Sets SAPI's rate for the words per minute (sapi_rate); rate() gives them back as set.
    void set_rate(int words_per_minute) override {
        m_thread.run([&] {
            check(m_com->voice->SetRate(sapi_rate(words_per_minute)), "ISpVoice::SetRate");
        });
        std::lock_guard lock(m_lock);
        m_rate = words_per_minute;
    }

    int rate() const override {
        std::lock_guard lock(m_lock);
        return m_rate;
    }

    /// 0 is silent; 100 and above is SAPI's full volume.
    void set_volume(int volume) override {
        m_thread.run(
            [&] { check(m_com->voice->SetVolume(sapi_volume(volume)), "ISpVoice::SetVolume"); });
    }

    /// Speaks the text (UTF-8, read as plain text, never as SAPI's markup) with the voice,
    /// rate and volume set, and returns when SAPI has played it to its end. Throws ComError
    /// when SAPI cannot speak it.
    void speak(const std::string& text) override {
        const std::wstring wide = utf16_of(text);
        m_thread.run([&] {
            // Without SPF_ASYNC the call returns once the audio has been played.
            check(m_com->voice->Speak(wide.c_str(), SPF_IS_NOT_XML, nullptr), "ISpVoice::Speak");
        });
    }

  private:
    using Token = typename Api::Token;
    template <class T>
    using Ptr = Microsoft::WRL::ComPtr<T>;

    struct Com {
        Api api;
        Ptr<typename Api::Voice> voice;
    };

    // On the engine's thread.
    void select(const std::string& token) {
        const std::wstring wanted = utf16_of(token);
        auto category = m_com->api.open_category(voice_category_of(wanted));
        Ptr<typename Api::TokenList> tokens;
        check(category->EnumTokens(nullptr, nullptr, &tokens),
              "ISpObjectTokenCategory::EnumTokens");
        std::string there;
        for (;;) {
            Ptr<Token> candidate;
            ULONG fetched = 0;
            const HRESULT next = tokens->Next(1, &candidate, &fetched);
            check(next, "IEnumSpObjectTokens::Next");
            if (next != S_OK || fetched == 0 || !candidate) break;
            CoTaskText id;
            check(candidate->GetId(id.out()), "ISpObjectToken::GetId");
            if (same_token(id.wide(), wanted)) {
                check(m_com->voice->SetVoice(candidate.Get()), "ISpVoice::SetVoice");
                return;
            }
            there += there.empty() ? "" : ", ";
            there += id.utf8();
        }
        throw std::invalid_argument("No SAPI voice has the token " + token + " (voices there: " +
                                    (there.empty() ? std::string("none") : there) + ")");
    }

    // Declared first, so that it ends last: everything below is used on it.
    ComThread m_thread;
    std::optional<Com> m_com;  // only on m_thread
    mutable std::mutex m_lock;
    int m_rate = k_sapi_default_words_per_minute;
};

extern template class BasicSapiSpeechEngine<SapiApi>;

/// The program's engine. Construct with SapiSpeechEngine(); it throws when SAPI or the English
/// voice is missing, and the platform then says speech is unavailable.
using SapiSpeechEngine = BasicSapiSpeechEngine<SapiApi>;

}  // namespace mavu::platform::win
