/*
 * Fetches Core Audio objects for the current default output device, and names the program behind a
 * process id. Session list and endpoint volume both start from default_device, which asks again
 * each time, so only the device enumerator is kept between calls. Failed COM calls go through
 * check, while a missing device is a case of its own that each caller settles differently.
 */
#include "platform/win/core_audio_api.h"

#include <string_view>

#include "platform/win/audio_sessions_core_audio.h"
#include "platform/win/com_error.h"
#include "platform/win/master_endpoint_core_audio.h"
#include "platform/win/utf16.h"

namespace mavu::platform::win {

using Microsoft::WRL::ComPtr;

ComPtr<IMMDevice> CoreAudioApi::default_device() {
    // Made on first use rather than in a constructor, so that it happens on the thread where COM
    // is ready.
    if (!m_devices)
        check(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                               IID_PPV_ARGS(m_devices.GetAddressOf())),
              "CoCreateInstance(MMDeviceEnumerator)");
    ComPtr<IMMDevice> device;
    const HRESULT found = m_devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    // The system's answer when no output device is there at all.
    if (found == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return nullptr;
    check(found, "IMMDeviceEnumerator::GetDefaultAudioEndpoint");
    return device;
}

ComPtr<IAudioSessionEnumerator> CoreAudioApi::default_device_sessions() {
    const auto device = default_device();
    // No device means no sessions, an ordinary answer; default_endpoint_volume throws for the same
    // case.
    if (!device) return nullptr;
    ComPtr<IAudioSessionManager2> manager;
    check(device->Activate(__uuidof(IAudioSessionManager2), CLSCTX_ALL, nullptr,
                           reinterpret_cast<void**>(manager.GetAddressOf())),
          "IMMDevice::Activate(IAudioSessionManager2)");
    ComPtr<IAudioSessionEnumerator> sessions;
    check(manager->GetSessionEnumerator(&sessions), "IAudioSessionManager2::GetSessionEnumerator");
    return sessions;
}

ComPtr<IAudioEndpointVolume> CoreAudioApi::default_endpoint_volume() {
    const auto device = default_device();
    if (!device)
        throw ComError("IMMDeviceEnumerator::GetDefaultAudioEndpoint (no output device)",
                       HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    ComPtr<IAudioEndpointVolume> volume;
    check(device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr,
                           reinterpret_cast<void**>(volume.GetAddressOf())),
          "IMMDevice::Activate(IAudioEndpointVolume)");
    return volume;
}

ComPtr<IAudioSessionControl2> CoreAudioApi::control2_of(IAudioSessionControl& control) {
    ComPtr<IAudioSessionControl2> control2;
    // QueryInterface hands over a reference of its own, which the returned ComPtr releases.
    check(control.QueryInterface(IID_PPV_ARGS(control2.GetAddressOf())),
          "IAudioSessionControl::QueryInterface(IAudioSessionControl2)");
    return control2;
}

ComPtr<ISimpleAudioVolume> CoreAudioApi::volume_of(IAudioSessionControl& control) {
    ComPtr<ISimpleAudioVolume> volume;
    check(control.QueryInterface(IID_PPV_ARGS(volume.GetAddressOf())),
          "IAudioSessionControl::QueryInterface(ISimpleAudioVolume)");
    return volume;
}

std::string CoreAudioApi::program_name(DWORD process_id) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (!process) return {};
    // A path that does not fit in MAX_PATH characters makes the query fail, and the name is then
    // empty.
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    // length goes in as the buffer's size and comes back as the characters written, without the
    // terminating zero.
    const BOOL read = QueryFullProcessImageNameW(process, 0, path.data(), &length);
    CloseHandle(process);
    if (!read) return {};
    std::wstring_view name(path.data(), length);
    // For "C:\Apps\player.exe" the last separator is at 7, so 8 characters go and "player.exe"
    // stays.
    if (const auto last = name.find_last_of(L"\\/"); last != std::wstring_view::npos)
        name.remove_prefix(last + 1);
    return utf8_of(name);
}

DWORD CoreAudioApi::own_process_id() {
    return GetCurrentProcessId();
}

// Explicit instantiation: the members of both templates are generated here for the real API.
template class BasicCoreAudioSessions<CoreAudioApi>;
template class BasicCoreAudioMasterEndpoint<CoreAudioApi>;

}  // namespace mavu::platform::win
