/*
 * Records one spoken phrase from the default microphone through WASAPI in shared mode, as 16-bit
 * mono samples. Each check or capture enters a COM scope and opens its own stream, so no device
 * state is kept between calls. A capture hands the stream to the phrase detector, which pulls
 * samples through read(); the first read starts the device. Failing COM calls become an OsError
 * whose text names the cause and the stage, "open" or "read".
 */
#include "platform/win/microphone_wasapi.h"

#include <windows.h>
// After windows.h, whose types they use.
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/errors.h"
#include "platform/listening/phrase_capture.h"
#include "platform/win/com_scope.h"
#include "platform/win/system_error.h"

namespace mavu::platform::win {
namespace {

using Microsoft::WRL::ComPtr;

// Only failure codes throw; success codes other than S_OK pass as well.
void check_hr(HRESULT hr, const char* stage) {
    if (FAILED(hr)) throw OsError(microphone_error_text(hr, stage));
}

// Lets unique_ptr own an event handle. CreateEventW reports failure as null, which unique_ptr
// never hands to the deleter.
struct EventCloser {
    void operator()(HANDLE event) const { CloseHandle(event); }
};

// 20 ms at 16 kHz: one detector frame, and the most one read hands over.
constexpr UINT32 k_chunk = WasapiMicrophone::k_sample_rate / 50;
// The engine's buffer: 200 ms, in 100 ns units.
constexpr REFERENCE_TIME k_buffer = 2'000'000;

// The open capture stream, read as packets arrive.
class CaptureStream final : public listening::FrameSource {
  public:
    // COM must already be initialised on the calling thread. If a step throws, the destructor does
    // not run, but the members filled so far still release what they hold.
    CaptureStream() {
        ComPtr<IMMDeviceEnumerator> devices;
        check_hr(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                  IID_PPV_ARGS(&devices)),
                 "open");
        ComPtr<IMMDevice> device;
        check_hr(devices->GetDefaultAudioEndpoint(eCapture, eConsole, &device), "open");
        check_hr(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                  reinterpret_cast<void**>(m_client.GetAddressOf())),
                 "open");
        // The derived fields must agree with each other: one channel of 16 bits makes 2 bytes a
        // frame, so 16000 frames a second make 32000 bytes.
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = WasapiMicrophone::k_sample_rate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = WasapiMicrophone::k_sample_rate * 2;
        // Shared mode normally takes the engine's own mix format; the conversion flags let the
        // engine resample and remix to the format above.
        check_hr(m_client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                      AUDCLNT_STREAMFLAGS_EVENTCALLBACK |
                                          AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                                          AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                                      k_buffer, 0, &format, nullptr),
                 "open");
        // Auto-reset and initially unsignalled, so each successful wait uses up one signal.
        m_event.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!m_event) check_hr(HRESULT_FROM_WIN32(GetLastError()), "open");
        // An event-driven stream needs its handle before Start, which would fail without it.
        check_hr(m_client->SetEventHandle(m_event.get()), "open");
        check_hr(m_client->GetService(IID_PPV_ARGS(&m_capture)), "open");
    }
    ~CaptureStream() override {
        if (m_started) m_client->Stop();
    }
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    std::span<const std::int16_t> read() override {
        // Starting is left to the first read, so a stream that is only opened never records. A
        // failure here still counts as "open".
        if (!m_started) {
            check_hr(m_client->Start(), "open");
            m_started = true;
        }
        for (;;) {
            UINT32 waiting = 0;
            check_hr(m_capture->GetNextPacketSize(&waiting), "read");
            if (waiting > 0) break;
            // The event comes with each packet; the time-out only guards against a missed one.
            WaitForSingleObject(m_event.get(), 100);
        }
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        check_hr(m_capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr), "read");
        // A packet may be longer than a chunk: what does not fit is read again next time.
        const UINT32 taken = std::min(frames, k_chunk);
        // With the silent flag the packet's bytes are not meaningful, so zeros stand in for them.
        if (flags & AUDCLNT_BUFFERFLAGS_SILENT)
            std::fill_n(m_chunk.begin(), taken, std::int16_t{0});
        else
            std::copy_n(reinterpret_cast<const std::int16_t*>(data), taken, m_chunk.begin());
        check_hr(m_capture->ReleaseBuffer(taken), "read");
        // The span views m_chunk, so its samples last only until the next read or the end of the
        // stream.
        return std::span<const std::int16_t>(m_chunk.data(), taken);
    }

  private:
    ComPtr<IAudioClient> m_client;
    ComPtr<IAudioCaptureClient> m_capture;
    std::unique_ptr<void, EventCloser> m_event;
    bool m_started = false;
    std::array<std::int16_t, k_chunk> m_chunk{};
};

}  // namespace

// Access denied shares its number with the default case, so only the wording tells them apart.
std::string microphone_error_text(long hresult, const std::string& stage) {
    const auto hr = static_cast<HRESULT>(hresult);
    const std::string reason = system_message(hr) + " (WASAPI, " + stage + ")";
    switch (hr) {
        case E_ACCESSDENIED:
            return "[Errno -9999] Unanticipated host error: the privacy settings block the "
                   "microphone: " +
                   reason;
        case E_OUTOFMEMORY:
            return "[Errno -9992] Insufficient memory: " + reason;
        case HRESULT_FROM_WIN32(ERROR_NOT_FOUND):
            return "[Errno -9996] Invalid input device: no microphone: " + reason;
        case AUDCLNT_E_DEVICE_INVALIDATED:
        case AUDCLNT_E_SERVICE_NOT_RUNNING:
        case AUDCLNT_E_ENDPOINT_CREATE_FAILED:
            return "[Errno -9985] Device unavailable: the microphone went away: " + reason;
        default:
            return "[Errno -9999] Unanticipated host error: " + reason;
    }
}

WasapiMicrophone::WasapiMicrophone(listening::VoiceActivitySettings settings)
    : m_settings(settings) {
    // Overrides the caller's rate, because the stream delivers this one whatever the settings say.
    m_settings.sample_rate = k_sample_rate;
}

void WasapiMicrophone::check() {
    // Declared before the stream, so the stream's interfaces are released while the COM scope
    // still stands.
    const ComScope com;
    CaptureStream stream;
}

std::vector<std::int16_t> WasapiMicrophone::capture() {
    const ComScope com;
    CaptureStream stream;
    return listening::capture_phrase(stream, m_settings);
}

}  // namespace mavu::platform::win
