/*
 * Wraps the WebRTC audio processing module in two ways, both on 10 ms mono frames. The echo
 * canceller holds one processor for its whole life, so what it learns carries over between frames;
 * each frame of playback is fed in before the microphone frame it belongs to. Noise cleaning
 * creates a fresh processor for each call and runs a whole recording through it. In both, a
 * processor that cannot be set up throws, while a single frame that fails stays as it was heard.
 */
#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/listening/echo_canceller.h"
#include "platform/listening/noise_cleaning.h"

namespace mavu::platform::listening {
namespace {

class WebrtcEchoCanceller final : public EchoCanceller {
  public:
    WebrtcEchoCanceller() {
        // The config takes ownership of the option objects passed to Set, so they are not deleted
        // here.
        webrtc::Config config;
        // The playback's and the capture's times are guesses of their own: the canceller
        // finds the delay between them itself. The extended filter follows a longer echo.
        config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
        config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
        m_apm.reset(webrtc::AudioProcessing::Create(config));
        // The chain stops at the first failure, so a null processor is not used and a
        // half-configured one is not kept.
        if (!m_apm ||
            m_apm->Initialize(PlayedAudio::k_rate, PlayedAudio::k_rate, PlayedAudio::k_rate,
                              webrtc::AudioProcessing::kMono, webrtc::AudioProcessing::kMono,
                              webrtc::AudioProcessing::kMono) != 0 ||
            m_apm->echo_cancellation()->Enable(true) != 0 ||
            m_apm->echo_cancellation()->set_suppression_level(
                webrtc::EchoCancellation::kHighSuppression) != 0)
            throw std::runtime_error("the echo canceller cannot start");
    }

    // Both spans must hold one frame of k_frame samples, the 10 ms the module works on.
    void cancel(std::span<std::int16_t> microphone, std::span<const std::int16_t> played,
                int delay_ms) override {
        fill(m_far, played);
        // The playback goes in first, so that the canceller has its reference when the microphone
        // frame is processed.
        m_apm->AnalyzeReverseStream(&m_far);
        fill(m_near, microphone);
        // The module wants a delay before each ProcessStream call while echo cancellation is on.
        // The value is held within 0 to 500 ms: 700 becomes 500 and -20 becomes 0.
        m_apm->set_stream_delay_ms(std::clamp(delay_ms, 0, 500));
        // A frame the canceller refuses is kept as it was heard.
        if (m_apm->ProcessStream(&m_near) != 0) return;
        std::copy_n(m_near.data_, microphone.size(), microphone.begin());
    }

  private:
    // Copies the samples into the frame, so the caller's buffer is not touched until the result is
    // copied back.
    static void fill(webrtc::AudioFrame& frame, std::span<const std::int16_t> samples) {
        frame.UpdateFrame(0, 0, samples.data(), samples.size(), PlayedAudio::k_rate,
                          webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
    }

    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    webrtc::AudioFrame m_far;
    webrtc::AudioFrame m_near;
};

// Indexed by suppression - 1, so suppression must lie in 0 to 4: 3 picks kHigh, and 0 switches
// suppression off without a lookup.
constexpr webrtc::NoiseSuppression::Level k_levels[] = {
    webrtc::NoiseSuppression::kLow, webrtc::NoiseSuppression::kModerate,
    webrtc::NoiseSuppression::kHigh, webrtc::NoiseSuppression::kVeryHigh};

// Sets up a processor with just the requested stages. Every step must succeed; the level and the
// gain mode are set only when their stage is wanted.
std::unique_ptr<webrtc::AudioProcessing> cleaner(const NoiseCleaning& cleaning) {
    std::unique_ptr<webrtc::AudioProcessing> apm(webrtc::AudioProcessing::Create());
    const bool ready =
        apm &&
        apm->Initialize(PlayedAudio::k_rate, PlayedAudio::k_rate, PlayedAudio::k_rate,
                        webrtc::AudioProcessing::kMono, webrtc::AudioProcessing::kMono,
                        webrtc::AudioProcessing::kMono) == 0 &&
        apm->high_pass_filter()->Enable(cleaning.high_pass) == 0 &&
        apm->noise_suppression()->Enable(cleaning.suppression > 0) == 0 &&
        (cleaning.suppression == 0 ||
         apm->noise_suppression()->set_level(k_levels[cleaning.suppression - 1]) == 0) &&
        (!cleaning.gain ||
         apm->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital) == 0) &&
        apm->gain_control()->Enable(cleaning.gain) == 0;
    if (!ready) throw std::runtime_error("the noise cleaner cannot start");
    return apm;
}

}  // namespace

// Does not return null in this build: a canceller that cannot start throws from its constructor.
std::unique_ptr<EchoCanceller> make_echo_canceller() {
    return std::make_unique<WebrtcEchoCanceller>();
}

bool noise_cleaning_built() {
    return true;
}

std::vector<std::int16_t> cleaned(const std::vector<std::int16_t>& samples,
                                  const NoiseCleaning& cleaning) {
    if (!cleaning.any()) return samples;
    // A new cleaner for each phrase: it learns the phrase's own noise from its pre-roll.
    const auto apm = cleaner(cleaning);
    std::vector<std::int16_t> out = samples;
    webrtc::AudioFrame frame;
    constexpr std::size_t k_frame = PlayedAudio::k_rate / 100;
    // Only whole frames are cleaned, and the length stays the same. Of 1000 samples at 16 kHz, six
    // frames cover 960 and the last 40 remain as heard.
    for (std::size_t at = 0; at + k_frame <= out.size(); at += k_frame) {
        frame.UpdateFrame(0, 0, out.data() + at, k_frame, PlayedAudio::k_rate,
                          webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
        if (apm->ProcessStream(&frame) == 0) std::copy_n(frame.data_, k_frame, out.data() + at);
    }
    return out;
}

}  // namespace mavu::platform::listening
