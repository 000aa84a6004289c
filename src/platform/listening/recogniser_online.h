#pragma once
// Online speech-to-text: the microphone, and each phrase sent to a transcription service.

#include <memory>
#include <string>

#include "platform/microphone.h"
#include "platform/net/transcription_http.h"
#include "platform/recogniser.h"

namespace mavu::platform::listening {

/// The microphone and the transcription service as the listening loop's recogniser.
class OnlineRecogniser final : public Recogniser {
  public:
    OnlineRecogniser(std::unique_ptr<Microphone> microphone, net::TranscriptionConfig config)
        : m_microphone(std::move(microphone)), m_service(std::move(config)) {}
    Phrase listen() override;
    /// A phrase that already has its text keeps it; audio goes to the service, whose errors
    /// pass as TranscriptionHttp throws them.
    std::string recognise(const Phrase& phrase, const std::string& language) override;

  private:
    std::unique_ptr<Microphone> m_microphone;
    net::TranscriptionHttp m_service;
};

/// The online recogniser on the microphone, which is opened once first so that a microphone
/// that cannot be opened fails here (OsError) rather than at the first listen.
std::unique_ptr<Recogniser> make_online_recogniser(std::unique_ptr<Microphone> microphone,
                                                   net::TranscriptionConfig config);

}  // namespace mavu::platform::listening
