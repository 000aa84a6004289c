// The Windows recognisers: the WASAPI microphone under the shared recognisers. The offline
// decoder (pocketsphinx) is not cross-built yet.

#include <stdexcept>

#include "platform/listening/recogniser_online.h"
#include "platform/native_recogniser.h"
#include "platform/win/microphone_wasapi.h"

namespace mavu::platform {
namespace {

// The offline recogniser and the model and training functions below all refuse with this one text.
constexpr const char* k_no_sphinx = "this build has no offline recogniser (pocketsphinx)";

}  // namespace

// Only the online kind yields an object: it takes ownership of a new microphone with default voice
// settings. The host, model and key in the options go unread for the offline kind.
std::unique_ptr<Recogniser> make_native_recogniser(RecogniserKind kind,
                                                   const NativeRecogniserOptions& options) {
    switch (kind) {
        case RecogniserKind::Offline:
            throw NotInThisBuild(k_no_sphinx);
        case RecogniserKind::Online:
            return listening::make_online_recogniser(
                std::make_unique<win::WasapiMicrophone>(),
                net::TranscriptionConfig{options.transcription_host, options.transcription_model,
                                         options.transcription_key});
    }
    // Reached only when kind holds a value outside the cases above, for instance one cast from a
    // number.
    throw std::invalid_argument("no such recogniser kind");
}

// Throws whatever the list holds, even when it is empty.
std::string build_native_command_model(const std::vector<std::string>&) {
    throw NotInThisBuild(k_no_sphinx);
}

// Each call makes a separate object, not shared with the one inside an online recogniser.
std::unique_ptr<Microphone> make_native_microphone() {
    return std::make_unique<win::WasapiMicrophone>();
}

std::string train_native_voice(const std::vector<VoiceRecording>&, const TrainingProgress&) {
    throw NotInThisBuild(k_no_sphinx);
}

std::string train_native_voice_from_folder(const std::string&, const TrainingProgress&) {
    throw NotInThisBuild(k_no_sphinx);
}

}  // namespace mavu::platform
