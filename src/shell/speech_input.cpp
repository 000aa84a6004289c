#include "shell/speech_input.h"

#include "base/printable.h"
#include "base/secrets.h"

#include "platform/native_recogniser.h"
#include "shell/command_phrases.h"
#include "shell/console.h"
#include "shell/voice_training.h"

namespace mavu {
namespace {

platform::NativeRecogniserOptions recogniser_options(const Settings& settings, std::ostream& err,
                                                     platform::Logger& log) {
    platform::NativeRecogniserOptions options;
    options.command_texts = command_phrase_texts();
    // The callback keeps references to err and log, so both must outlive whatever holds these
    // options.
    options.building = [&err, &log](const std::string& line) {
        log.info(line);
        err << "mavu: " << printable(secrets::masked(line)) << std::endl;
    };
    options.transcription_host = settings.transcription_host;
    options.transcription_model = settings.transcription_model;
    options.transcription_key = settings.transcription_key;
    // Any value but "none" turns the profile on, an empty one included.
    options.voice_profile = settings.voice_profile != "none";
    return options;
}

}  // namespace

std::unique_ptr<platform::Recogniser> make_recogniser(const Settings& settings, std::istream& in,
                                                      std::ostream& err, platform::Logger& log) {
    const auto& kind = settings.recogniser;
    std::string why;
    // Typed input was asked for here, so it is returned without the warning that the fallback
    // gives. The stream cannot be copied and must outlive the recogniser.
    if (kind == "typed") return std::make_unique<TypedPhrases>(in);
    try {
        if (kind == "offline")
            return platform::make_native_recogniser(platform::RecogniserKind::Offline,
                                                    recogniser_options(settings, err, log));
        if (kind == "online")
            return platform::make_native_recogniser(platform::RecogniserKind::Online,
                                                    recogniser_options(settings, err, log));
        // Caught just below, so an unknown kind falls back like a failed start. For foo the line
        // reads: speech recognition (foo): there is no recogniser called "foo"; type phrases on
        // standard input instead.
        throw std::runtime_error("there is no recogniser called \"" + kind + "\"");
    } catch (const std::exception& e) {
        why = e.what();
    }
    const std::string line =
        "speech recognition (" + kind + "): " + why + "; type phrases on standard input instead";
    log.warning(line);
    err << "mavu: " << printable(secrets::masked(line)) << std::endl;
    return std::make_unique<TypedPhrases>(in);
}

int build_language_model(std::ostream& out, std::ostream& err) {
    const auto texts = command_phrase_texts();
    try {
        const auto dir = platform::build_native_command_model(texts);
        out << "mavu: built the command language model from " << texts.size()
            << " command phrases in " << dir << "\n";
        return 0;
    } catch (const platform::NotInThisBuild& e) {
        err << "mavu: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "mavu: cannot build the command language model: "
            << printable(secrets::masked(e.what())) << "\n";
        return 1;
    }
}

int train_voice_from_folder(const std::string& folder, std::ostream& out, std::ostream& err) {
    return report_training(
        [&] {
            return platform::train_native_voice_from_folder(
                folder, [&out](const std::string& line) {
                    out << "mavu: " << printable(line) << std::endl;
                });
        },
        out, err);
}

}  // namespace mavu
