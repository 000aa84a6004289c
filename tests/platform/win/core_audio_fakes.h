/*
 * Lets the volume backends run against an audio device that exists only in memory. FakeCoreAudio
 * takes the place of the real Api and makes a new fake for each session list or endpoint volume
 * asked for. Lists and their sessions work on copies of the session states, while an endpoint
 * volume reads and changes the shared CoreAudioWorld directly. The fakes keep plain references to
 * the world or its log, so the world must outlive them.
 */
#pragma once
// Recording fakes of IAudioSessionEnumerator, IAudioSessionControl(2), ISimpleAudioVolume and
// IAudioEndpointVolume, and the Api that hands them to the session and master volume backends.
// The world is the default output device as it is now; a test changes it between calls (or
// from the log's after_call) as sessions come and go and the default device changes.

#include <audioclient.h>
#include <audiopolicy.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com_fakes.h"
#include "platform/win/core_audio_api.h"

namespace mavu::testing {

/// One session of the default device.
struct FakeSessionState {
    std::wstring instance;
    DWORD process_id = 0;
    std::wstring display_name;
    bool system_sounds = false;
    AudioSessionState state = AudioSessionStateActive;
    HRESULT process_result = S_OK;  ///< GetProcessId's answer
    HRESULT set_result = S_OK;      ///< SetMasterVolume's answer
};

struct CoreAudioWorld {
    ComLog log;
    // When false, the session list comes back null but asking for the endpoint volume throws a
    // ComError.
    bool has_device = true;
    std::vector<FakeSessionState> sessions;
    DWORD own_process_id = 100;
    std::map<DWORD, std::string> programs;  ///< executables by process id
    float level_db = -10;
    float lowest_db = -65.25f, highest_db = 0, step_db = 0.03125f;
    HRESULT set_level_result = S_OK;
    HRESULT range_result = S_OK;
};

// One object answers for the control, its second interface and its volume, all from a state copied
// when it was made.
class FakeSession : public FakeUnknown {
  public:
    FakeSession(ComLog& log, FakeSessionState state)
        : FakeUnknown(log), m_state(std::move(state)) {}
    HRESULT GetState(AudioSessionState* state) {
        *state = m_state.state;
        return S_OK;
    }
    // The text comes from the task allocator, so the caller must free it with CoTaskMemFree.
    HRESULT GetDisplayName(LPWSTR* name) {
        *name = co_task_copy(m_state.display_name);
        return S_OK;
    }
    HRESULT GetSessionInstanceIdentifier(LPWSTR* id) {
        *id = co_task_copy(m_state.instance);
        return S_OK;
    }
    // The id is written even when process_result is a failure.
    HRESULT GetProcessId(DWORD* id) {
        *id = m_state.process_id;
        return m_state.process_result;
    }
    // S_FALSE is a success code too, so callers must compare with S_OK rather than use SUCCEEDED.
    HRESULT IsSystemSoundsSession() { return m_state.system_sounds ? S_OK : S_FALSE; }
    HRESULT SetMasterVolume(float level, LPCGUID context) {
        // Session "a" set to 0.5 with a context is logged as "SetMasterVolume(a, 0.5000,
        // context)"; the answer comes from set_result alone.
        m_log.record("SetMasterVolume", utf8_of(m_state.instance) + ", " + number_text(level) +
                                            (context ? ", context" : ""));
        return m_state.set_result;
    }

  private:
    FakeSessionState m_state;
};

class FakeSessionList : public FakeUnknown {
  public:
    FakeSessionList(ComLog& log, std::vector<FakeSessionState> sessions)
        : FakeUnknown(log), m_sessions(std::move(sessions)) {}
    HRESULT GetCount(int* count) {
        *count = static_cast<int>(m_sessions.size());
        return S_OK;
    }
    HRESULT GetSession(int index, FakeSession** session) {
        if (index < 0 || index >= static_cast<int>(m_sessions.size())) return E_INVALIDARG;
        *session = new FakeSession(m_log, m_sessions[static_cast<std::size_t>(index)]);
        return S_OK;
    }

  private:
    std::vector<FakeSessionState> m_sessions;
};

class FakeEndpointVolume : public FakeUnknown {
  public:
    explicit FakeEndpointVolume(CoreAudioWorld& world) : FakeUnknown(world.log), m_world(world) {}
    HRESULT GetMasterVolumeLevel(float* db) {
        // Recording first lets after_call change the level before it is read.
        m_log.record("GetMasterVolumeLevel");
        *db = m_world.level_db;
        return S_OK;
    }
    HRESULT SetMasterVolumeLevel(float db, LPCGUID context) {
        const HRESULT result =
            m_log.record("SetMasterVolumeLevel", number_text(db) + (context ? ", context" : ""));
        // The world's result, unless S_OK, wins over the one scripted in the log. The level moves
        // only on success: from -10, a failed set to -20 leaves -10.
        if (m_world.set_level_result != S_OK) return m_world.set_level_result;
        if (SUCCEEDED(result)) m_world.level_db = db;
        return result;
    }
    HRESULT GetVolumeRange(float* lowest, float* highest, float* step) {
        m_log.record("GetVolumeRange");
        *lowest = m_world.lowest_db;
        *highest = m_world.highest_db;
        *step = m_world.step_db;
        return m_world.range_result;
    }

  private:
    CoreAudioWorld& m_world;
};

/// What the backends get in place of CoreAudioApi: every call looks at the world as it is now.
struct FakeCoreAudio {
    using SessionList = FakeSessionList;
    using Control = FakeSession;
    using Control2 = FakeSession;
    using Volume = FakeSession;
    using EndpointVolume = FakeEndpointVolume;

    std::shared_ptr<CoreAudioWorld> world;

    ComPtr<FakeSessionList> default_device_sessions() {
        world->log.record("DefaultDeviceSessions");
        if (!world->has_device) return nullptr;
        return make_fake<FakeSessionList>(world->log, world->sessions);
    }
    ComPtr<FakeEndpointVolume> default_endpoint_volume() {
        world->log.record("DefaultEndpointVolume");
        if (!world->has_device)
            throw platform::win::ComError("IMMDeviceEnumerator::GetDefaultAudioEndpoint",
                                          HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
        return make_fake<FakeEndpointVolume>(*world);
    }
    // Building a ComPtr from a raw pointer adds a reference, so the result and the caller's own
    // pointer each release the same object once.
    ComPtr<FakeSession> control2_of(FakeSession& session) { return ComPtr<FakeSession>(&session); }
    ComPtr<FakeSession> volume_of(FakeSession& session) { return ComPtr<FakeSession>(&session); }
    std::string program_name(DWORD process_id) {
        // Looking up with find adds no entry for an unknown id, which gives an empty name.
        const auto found = world->programs.find(process_id);
        return found == world->programs.end() ? std::string() : found->second;
    }
    DWORD own_process_id() { return world->own_process_id; }
};

}  // namespace mavu::testing
