/*
 * Passes captured audio to the transcription service at the microphone's own sample rate, with no
 * resampling here; the factory checks the microphone first, while it still holds the pointer that
 * the recogniser then takes over.
 */
#include "platform/listening/recogniser_online.h"

namespace mavu::platform::listening {

Phrase OnlineRecogniser::listen() {
    return Phrase{m_microphone->capture(), m_microphone->sample_rate(), {}};
}

std::string OnlineRecogniser::recognise(const Phrase& phrase, const std::string&) {
    if (!phrase.text.empty()) return phrase.text;
    return m_service.transcribe(phrase.samples, phrase.sample_rate);
}

std::unique_ptr<Recogniser> make_online_recogniser(std::unique_ptr<Microphone> microphone,
                                                   net::TranscriptionConfig config) {
    microphone->check();
    return std::make_unique<OnlineRecogniser>(std::move(microphone), std::move(config));
}

}  // namespace mavu::platform::listening
