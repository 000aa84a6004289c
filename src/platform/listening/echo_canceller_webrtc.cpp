#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/listening/echo_canceller.h"

namespace mavu::platform::listening {
namespace {

class WebrtcEchoCanceller final : public EchoCanceller {
  public:
    WebrtcEchoCanceller() {
        webrtc::Config config;
        // The playback's and the capture's times are guesses of their own: the canceller
        // finds the delay between them itself. The extended filter follows a longer echo.
        config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
        config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
        m_apm.reset(webrtc::AudioProcessing::Create(config));
        if (!m_apm || m_apm->Initialize(PlayedAudio::k_rate, PlayedAudio::k_rate,
                                        PlayedAudio::k_rate, webrtc::AudioProcessing::kMono,
                                        webrtc::AudioProcessing::kMono,
                                        webrtc::AudioProcessing::kMono) != 0 ||
            m_apm->echo_cancellation()->Enable(true) != 0 ||
            m_apm->echo_cancellation()->set_suppression_level(
                webrtc::EchoCancellation::kHighSuppression) != 0)
            throw std::runtime_error("the echo canceller cannot start");
    }

    void cancel(std::span<std::int16_t> microphone, std::span<const std::int16_t> played,
                int delay_ms) override {
        fill(m_far, played);
        m_apm->AnalyzeReverseStream(&m_far);
        fill(m_near, microphone);
        m_apm->set_stream_delay_ms(std::clamp(delay_ms, 0, 500));
        // A frame the canceller refuses is kept as it was heard.
        if (m_apm->ProcessStream(&m_near) != 0) return;
        std::copy_n(m_near.data_, microphone.size(), microphone.begin());
    }

  private:
    static void fill(webrtc::AudioFrame& frame, std::span<const std::int16_t> samples) {
        frame.UpdateFrame(0, 0, samples.data(), samples.size(), PlayedAudio::k_rate,
                          webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
    }

    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    webrtc::AudioFrame m_far;
    webrtc::AudioFrame m_near;
};

}  // namespace

std::unique_ptr<EchoCanceller> make_echo_canceller() {
    return std::make_unique<WebrtcEchoCanceller>();
}

}  // namespace mavu::platform::listening
