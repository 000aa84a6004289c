#pragma once
// Audio sessions through Core Audio: the sessions of the default output device, each set
// through its ISimpleAudioVolume. The logic is a template over the COM interfaces it calls
// (CoreAudioApi), so that tests run it against recording fakes; the program uses
// CoreAudioSessions.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio_sessions.h"
#include "platform/win/co_task_text.h"
#include "platform/win/com_error.h"
#include "platform/win/com_thread.h"
#include "platform/win/core_audio_api.h"

namespace mavu::platform::win {

/// The sessions listed and set through Api. Every call runs on the instance's own thread.
template <class Api>
class BasicCoreAudioSessions final : public AudioSessions {
  public:
    explicit BasicCoreAudioSessions(Api api = Api{}) {
        m_thread.run([&] { m_api.emplace(std::move(api)); });
    }
    ~BasicCoreAudioSessions() override {
        m_thread.run([&] { m_api.reset(); });
    }

    /// The sessions of the default output device now, in Core Audio's order, expired ones left
    /// out; none when there is no output device. A session's id is the instance's own number
    /// for its session instance identifier (the same session keeps its id in every list); its
    /// name is the owning program's executable ("player.exe"), else "System sounds" for the
    /// system's session, else the session's display name; it is own when its process is this
    /// one. Throws ComError when Core Audio cannot be asked. Safe from every thread.
    std::vector<AudioSession> list() override {
        return m_thread.run([&] {
            std::vector<AudioSession> sessions;
            for (const Seen& seen : current()) {
                auto [found, added] = m_ids.try_emplace(seen.instance, m_next_id);
                if (added) ++m_next_id;
                const std::string name = name_of(seen);
                m_listed[found->second] = Listed{seen.instance, seen.process_id, name};
                sessions.push_back(
                    {found->second, name,
                     seen.process_id != 0 && seen.process_id == m_api->own_process_id()});
            }
            return sessions;
        });
    }

    /// Sets the session's volume (ISimpleAudioVolume::SetMasterVolume, no event context) on
    /// the device that is the default now. The session is looked for by its instance
    /// identifier; when it is not there (the default device has changed, or the program made
    /// its session again) the sessions of its process stand for it. A session found neither way
    /// has ended and is left alone without an error, as is one whose device goes away while it
    /// is set. Throws std::invalid_argument for a volume outside 0..1 or a session this
    /// instance has not listed, and ComError when a session there cannot be set. Safe from
    /// every thread.
    void set_volume(const AudioSession& session, double volume) override {
        if (!(volume >= 0.0 && volume <= 1.0))
            throw std::invalid_argument("Session volume must be between 0 and 1");
        m_thread.run([&] {
            const auto listed = m_listed.find(session.id);
            if (listed == m_listed.end())
                throw std::invalid_argument("Audio session " + std::to_string(session.id) + " (" +
                                            session.name + ") was never listed");
            for (const Seen& seen : stand_ins(listed->second)) {
                const HRESULT set = m_api->volume_of(*seen.control.Get())
                                        ->SetMasterVolume(static_cast<float>(volume), nullptr);
                if (set == AUDCLNT_E_DEVICE_INVALIDATED) continue;
                check(set,
                      ("ISimpleAudioVolume::SetMasterVolume of " + listed->second.name).c_str());
            }
        });
    }

  private:
    template <class T>
    using Ptr = Microsoft::WRL::ComPtr<T>;

    struct Seen {
        Ptr<typename Api::Control> control;
        std::wstring instance;
        DWORD process_id = 0;
        bool system_sounds = false;
    };
    struct Listed {
        std::wstring instance;
        DWORD process_id = 0;
        std::string name;
    };

    // The sessions there now. One whose device has gone while it is read is left out.
    std::vector<Seen> current() {
        std::vector<Seen> sessions;
        auto list = m_api->default_device_sessions();
        if (!list) return sessions;
        int count = 0;
        check(list->GetCount(&count), "IAudioSessionEnumerator::GetCount");
        for (int i = 0; i < count; ++i) {
            Seen seen;
            check(list->GetSession(i, &seen.control), "IAudioSessionEnumerator::GetSession");
            AudioSessionState state = AudioSessionStateInactive;
            const HRESULT asked = seen.control->GetState(&state);
            if (asked == AUDCLNT_E_DEVICE_INVALIDATED) continue;
            check(asked, "IAudioSessionControl::GetState");
            if (state == AudioSessionStateExpired) continue;
            auto control2 = m_api->control2_of(*seen.control.Get());
            CoTaskText instance;
            check(control2->GetSessionInstanceIdentifier(instance.out()),
                  "IAudioSessionControl2::GetSessionInstanceIdentifier");
            seen.instance = instance.wide();
            const HRESULT owner = control2->GetProcessId(&seen.process_id);
            check(owner, "IAudioSessionControl2::GetProcessId");
            if (owner == k_no_single_process) seen.process_id = 0;
            seen.system_sounds = control2->IsSystemSoundsSession() == S_OK;
            sessions.push_back(std::move(seen));
        }
        return sessions;
    }

    // The sessions there now that stand for a listed one.
    std::vector<Seen> stand_ins(const Listed& listed) {
        std::vector<Seen> now = current();
        std::vector<Seen> same, same_process;
        for (Seen& seen : now) {
            if (seen.instance == listed.instance)
                same.push_back(seen);
            else if (listed.process_id != 0 && seen.process_id == listed.process_id)
                same_process.push_back(seen);
        }
        return same.empty() ? same_process : same;
    }

    std::string name_of(const Seen& seen) {
        if (seen.process_id != 0)
            if (std::string name = m_api->program_name(seen.process_id); !name.empty()) return name;
        if (seen.system_sounds) return "System sounds";
        CoTaskText display;
        check(seen.control->GetDisplayName(display.out()), "IAudioSessionControl::GetDisplayName");
        return display.utf8();
    }

    // Declared first, so that it ends last: everything below is used on it.
    ComThread m_thread;
    std::optional<Api> m_api;
    std::map<std::wstring, std::uint32_t> m_ids;
    std::map<std::uint32_t, Listed> m_listed;
    std::uint32_t m_next_id = 1;
};

extern template class BasicCoreAudioSessions<CoreAudioApi>;

/// The program's sessions. Construct with CoreAudioSessions(); nothing is asked of Core Audio
/// until the first call.
using CoreAudioSessions = BasicCoreAudioSessions<CoreAudioApi>;

}  // namespace mavu::platform::win
