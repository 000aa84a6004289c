// The Linux recognisers: the PulseAudio microphone under the shared recognisers. The build
// defines MAVU_WITH_MICROPHONE where PulseAudio is found and MAVU_WITH_SPHINX where
// pocketsphinx is.

#include "platform/native_recogniser.h"

#ifdef MAVU_WITH_MICROPHONE
#include "platform/linux/microphone_pulse.h"
#include "platform/listening/recogniser_online.h"
#endif
#ifdef MAVU_WITH_SPHINX
#include "platform/listening/command_model.h"
#include "platform/listening/recogniser_sphinx.h"
#include "platform/listening/voice_training.h"
#endif

namespace mavu::platform {
namespace {

constexpr const char* k_no_sphinx = "this build has no offline recogniser (pocketsphinx)";
constexpr const char* k_no_microphone = "this build has no microphone (PulseAudio)";

}  // namespace

// The kind is chosen at run time, but what a case can do is fixed by the build: one whose
// libraries are absent still compiles and throws NotInThisBuild when asked for. Each case ends in
// a return or a throw in every build, so none falls into the next.
std::unique_ptr<Recogniser> make_native_recogniser(
    RecogniserKind kind, [[maybe_unused]] const NativeRecogniserOptions& options) {
    switch (kind) {
        case RecogniserKind::Offline:
#if defined(MAVU_WITH_SPHINX) && defined(MAVU_WITH_MICROPHONE)
            // Offline needs pocketsphinx to recognise and PulseAudio to listen. The microphone is
            // given no source name, so it records from the server's default source; its ownership
            // passes to the call.
            return listening::make_offline_recogniser(
                std::make_unique<linux_backend::PulseMicrophone>(), options.command_texts,
                options.building,
                options.voice_profile ? listening::VoiceProfileChoice::Default
                                      : listening::VoiceProfileChoice::None);
#elif defined(MAVU_WITH_SPHINX)
            throw NotInThisBuild(k_no_microphone);
#else
            // Names pocketsphinx even when PulseAudio is absent too; the microphone message above
            // is for a build with pocketsphinx alone.
            throw NotInThisBuild(k_no_sphinx);
#endif
        case RecogniserKind::Online:
#ifdef MAVU_WITH_MICROPHONE
            return listening::make_online_recogniser(
                std::make_unique<linux_backend::PulseMicrophone>(),
                net::TranscriptionConfig{options.transcription_host, options.transcription_model,
                                         options.transcription_key});
#else
            throw NotInThisBuild(k_no_microphone);
#endif
    }
    // Reached only by a value outside the cases above, such as a number cast to RecogniserKind.
    throw std::invalid_argument("no such recogniser kind");
}

std::string build_native_command_model([[maybe_unused]] const std::vector<std::string>& texts) {
#ifdef MAVU_WITH_SPHINX
    return listening::rebuild_default_command_model(texts);
#else
    throw NotInThisBuild(k_no_sphinx);
#endif
}

std::unique_ptr<Microphone> make_native_microphone() {
#ifdef MAVU_WITH_MICROPHONE
    return std::make_unique<linux_backend::PulseMicrophone>();
#else
    throw NotInThisBuild(k_no_microphone);
#endif
}

std::string train_native_voice([[maybe_unused]] const std::vector<VoiceRecording>& recordings,
                               [[maybe_unused]] const TrainingProgress& progress) {
#ifdef MAVU_WITH_SPHINX
    const auto dir = listening::default_voice_profile_dir();
    // Checked before training starts, so a missing home folder ends the call before any work on
    // the recordings.
    if (dir.empty()) throw std::runtime_error("there is no home folder to keep a voice profile in");
    listening::train_voice_profile(
        recordings, listening::GeneralModel::installed(), dir, listening::TrainingTools{},
        [&](double done, const std::string& step) {
            // done is a fraction and the cast cuts off what is below a whole percent: 0.256 gives
            // "25 % " and the step. progress may be empty, and calling an empty std::function
            // would throw.
            if (progress) progress(std::to_string(static_cast<int>(done * 100)) + " % " + step);
        });
    return dir;
#else
    throw NotInThisBuild(k_no_sphinx);
#endif
}

std::string train_native_voice_from_folder([[maybe_unused]] const std::string& folder,
                                           [[maybe_unused]] const TrainingProgress& progress) {
#ifdef MAVU_WITH_SPHINX
    const auto recordings = listening::recordings_in_folder(folder);
    if (progress)
        progress("training on " + std::to_string(recordings.size()) + " recordings from " + folder);
    // The profile folder is checked in this call, so the count above can be reported before it
    // fails for want of a home folder.
    return train_native_voice(recordings, progress);
#else
    throw NotInThisBuild(k_no_sphinx);
#endif
}

}  // namespace mavu::platform
