#pragma once
// The master volume of the default output device through Core Audio's IAudioEndpointVolume,
// which speaks decibels as the program's master endpoint does. The logic is a template over
// the COM interfaces it calls (CoreAudioApi), so that tests run it against recording fakes;
// the program uses CoreAudioMasterEndpoint.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "platform/master_endpoint.h"
#include "platform/win/com_error.h"
#include "platform/win/com_thread.h"
#include "platform/win/core_audio_api.h"

namespace mavu::platform::win {

/// The master volume through Api. Every call runs on the instance's own thread.
template <class Api>
class BasicCoreAudioMasterEndpoint final : public MasterEndpoint {
  public:
    explicit BasicCoreAudioMasterEndpoint(Api api = Api{}) {
        m_thread.run([&] { m_api.emplace(std::move(api)); });
    }
    ~BasicCoreAudioMasterEndpoint() override {
        m_thread.run([&] { m_api.reset(); });
    }

    /// The master level of the device that is the default now, in dB
    /// (GetMasterVolumeLevel). Throws ComError when there is no output device or it cannot be
    /// read. Safe from every thread.
    double level_db() override {
        return m_thread.run([&] {
            float db = 0;
            check(m_api->default_endpoint_volume()->GetMasterVolumeLevel(&db),
                  "IAudioEndpointVolume::GetMasterVolumeLevel");
            return static_cast<double>(db);
        });
    }

    /// Sets the master level of the device that is the default now (SetMasterVolumeLevel, no
    /// event context). A level the device refuses is not moved into its range: the ComError
    /// names the level and the device's range (GetVolumeRange). Throws ComError when there is
    /// no output device. Safe from every thread.
    void set_level_db(double db) override {
        m_thread.run([&] {
            auto volume = m_api->default_endpoint_volume();
            const HRESULT set = volume->SetMasterVolumeLevel(static_cast<float>(db), nullptr);
            if (SUCCEEDED(set)) return;
            char what[160];
            std::snprintf(what, sizeof what, "IAudioEndpointVolume::SetMasterVolumeLevel(%.4f dB)",
                          db);
            std::string call = what;
            float lowest = 0, highest = 0, step = 0;
            if (SUCCEEDED(volume->GetVolumeRange(&lowest, &highest, &step))) {
                std::snprintf(what, sizeof what, " on a device of %.4f to %.4f dB", lowest,
                              highest);
                call += what;
            }
            throw ComError(call, set);
        });
    }

  private:
    // Declared first, so that it ends last: the interface is used on it.
    ComThread m_thread;
    std::optional<Api> m_api;
};

extern template class BasicCoreAudioMasterEndpoint<CoreAudioApi>;

/// The program's master volume. Construct with CoreAudioMasterEndpoint(); nothing is asked of
/// Core Audio until the first call.
using CoreAudioMasterEndpoint = BasicCoreAudioMasterEndpoint<CoreAudioApi>;

}  // namespace mavu::platform::win
