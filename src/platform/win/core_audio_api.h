#pragma once
// The Core Audio objects the audio sessions and the master volume use: the default output
// device's session list and its endpoint volume, looked up afresh at every call so that a new
// default device is followed.

#include <windows.h>
// After windows.h, which they need.
#include <audioclient.h>
#include <audiopolicy.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <string>

namespace mavu::platform::win {

/// A session that spans several processes answers GetProcessId with this success code.
inline constexpr HRESULT k_no_single_process = AUDCLNT_SUCCESS(0x00d);

/// Every member is called on one thread, where COM is initialised.
class CoreAudioApi {
  public:
    using SessionList = IAudioSessionEnumerator;
    using Control = IAudioSessionControl;
    using Control2 = IAudioSessionControl2;
    using Volume = ISimpleAudioVolume;
    using EndpointVolume = IAudioEndpointVolume;

    /// The sessions of the default output device now; nullptr when there is none. Throws
    /// ComError when the device cannot be asked.
    Microsoft::WRL::ComPtr<IAudioSessionEnumerator> default_device_sessions();
    /// The master volume of the default output device now. Throws ComError naming
    /// GetDefaultAudioEndpoint when there is none, and when it cannot be asked.
    Microsoft::WRL::ComPtr<IAudioEndpointVolume> default_endpoint_volume();

    Microsoft::WRL::ComPtr<IAudioSessionControl2> control2_of(IAudioSessionControl& control);
    Microsoft::WRL::ComPtr<ISimpleAudioVolume> volume_of(IAudioSessionControl& control);
    /// The file name of the process's executable ("player.exe"); empty when it cannot be read.
    std::string program_name(DWORD process_id);
    DWORD own_process_id();

  private:
    /// The default output device now; nullptr when there is none.
    Microsoft::WRL::ComPtr<IMMDevice> default_device();

    Microsoft::WRL::ComPtr<IMMDeviceEnumerator> m_devices;
};

}  // namespace mavu::platform::win
