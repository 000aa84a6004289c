// The Linux recognisers: the PulseAudio microphone under the shared recognisers. The build
// defines MAVU_WITH_MICROPHONE where PulseAudio is found and MAVU_WITH_SPHINX where
// pocketsphinx is; the offline recogniser is then the module of sphinx_module.h.

#include "platform/native_recogniser.h"

#ifdef MAVU_WITH_MICROPHONE
#include "platform/linux/audio_module.h"
#include "platform/listening/recogniser_online.h"
#endif
#ifdef MAVU_WITH_SPHINX
#include "platform/linux/own_module.h"
#include "platform/linux/sphinx_module.h"
#endif

namespace mavu::platform {
namespace {

constexpr const char* k_no_sphinx = "this build has no offline recogniser (pocketsphinx)";
constexpr const char* k_no_microphone = "this build has no microphone (PulseAudio)";

#ifdef MAVU_WITH_SPHINX
// The offline recogniser's module, opened at the first call; throws naming why it cannot be.
const linux_backend::SphinxModule& sphinx_module() {
    // Result of the single attempt to open the module: a table, or the text saying why there is
    // none.
    struct Opened {
        const linux_backend::SphinxModule* table = nullptr;
        std::string problem;
    };
    // Initialised once, even when several threads arrive together. The lambda stores a failure
    // rather than throwing it, because a static whose initialiser throws is tried again at the
    // next call; this way each later call reports the same reason.
    static const Opened opened = [] {
        Opened o;
        using Entry = const linux_backend::SphinxModule* (*)();
        // The cast is unchecked: the module's entry must really have this signature, or calling it
        // is undefined.
        if (auto entry = reinterpret_cast<Entry>(linux_backend::own_module_entry(
                linux_backend::k_sphinx_module, linux_backend::k_sphinx_entry, o.problem)))
            o.table = entry();
        return o;
    }();
    if (!opened.table)
        throw std::runtime_error("the offline recogniser's module cannot be opened: " +
                                 opened.problem);
    return *opened.table;
}
#endif

}  // namespace

std::unique_ptr<Recogniser> make_native_recogniser(
    RecogniserKind kind, [[maybe_unused]] const NativeRecogniserOptions& options) {
    // Every branch returns or throws whichever macros are set, so no case falls into the next.
    switch (kind) {
        case RecogniserKind::Offline:
#if defined(MAVU_WITH_SPHINX) && defined(MAVU_WITH_MICROPHONE)
            // The module is looked up before the arguments are evaluated, so when it cannot be
            // opened the microphone is not touched.
            return sphinx_module().make_recogniser(linux_backend::open_microphone(),
                                                   options.command_texts, options.building,
                                                   options.voice_profile);
#elif defined(MAVU_WITH_SPHINX)
            // Offline recognition needs both parts; with neither built in, the missing recogniser
            // is the one reported.
            throw NotInThisBuild(k_no_microphone);
#else
            throw NotInThisBuild(k_no_sphinx);
#endif
        case RecogniserKind::Online:
#ifdef MAVU_WITH_MICROPHONE
            return listening::make_online_recogniser(
                linux_backend::open_microphone(),
                net::TranscriptionConfig{options.transcription_host, options.transcription_model,
                                         options.transcription_key});
#else
            throw NotInThisBuild(k_no_microphone);
#endif
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    throw std::invalid_argument("no such recogniser kind");
}

std::string build_native_command_model([[maybe_unused]] const std::vector<std::string>& texts) {
#ifdef MAVU_WITH_SPHINX
    // Needs no microphone, so it works in a build that has the offline recogniser alone.
    return sphinx_module().build_command_model(texts);
#else
    throw NotInThisBuild(k_no_sphinx);
#endif
}

std::unique_ptr<Microphone> make_native_microphone() {
#ifdef MAVU_WITH_MICROPHONE
    return linux_backend::open_microphone();
#else
    throw NotInThisBuild(k_no_microphone);
#endif
}

std::string train_native_voice([[maybe_unused]] const std::vector<VoiceRecording>& recordings,
                               [[maybe_unused]] const TrainingProgress& progress) {
#ifdef MAVU_WITH_SPHINX
    return sphinx_module().train_voice(recordings, progress);
#else
    throw NotInThisBuild(k_no_sphinx);
#endif
}

std::string train_native_voice_from_folder([[maybe_unused]] const std::string& folder,
                                           [[maybe_unused]] const TrainingProgress& progress) {
#ifdef MAVU_WITH_SPHINX
    // Reading the folder comes first, so an unusable module or a failed read throws before any
    // progress is reported.
    const auto recordings = sphinx_module().recordings_in_folder(folder);
    // The callback may be empty, and calling an empty one would throw. With 12 recordings in
    // "voice" it receives "training on 12 recordings from voice".
    if (progress)
        progress("training on " + std::to_string(recordings.size()) + " recordings from " + folder);
    // Continues on the same path as recordings passed in directly; the module is already open, so
    // its second lookup just returns the stored table.
    return train_native_voice(recordings, progress);
#else
    throw NotInThisBuild(k_no_sphinx);
#endif
}

}  // namespace mavu::platform
