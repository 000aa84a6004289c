#include "shell/speech_input.h"

#include "base/printable.h"
#include "base/secrets.h"

#include "shell/command_phrases.h"
#include "shell/console.h"
#ifdef MAVU_WITH_SPHINX
#include "platform/linux/command_model.h"
#include "platform/linux/recogniser_sphinx.h"
#endif
#ifdef MAVU_WITH_MICROPHONE
#include "platform/linux/microphone_pulse.h"
#include "platform/net/transcription_http.h"
#endif

namespace mavu {
namespace {

#ifdef MAVU_WITH_SPHINX
std::unique_ptr<platform::Recogniser> offline_recogniser(std::ostream& err, platform::Logger& log) {
    using namespace linux_backend;
    const auto general = GeneralModel::installed();
    if (const auto missing = general.missing()) throw std::runtime_error(*missing);
    // The microphone first: without one, building the model would be time lost.
    auto microphone = std::make_unique<PulseMicrophone>();
    microphone->check();
    const CommandModelFiles files{default_command_model_dir()};
    const auto texts = command_phrase_texts();
    if (!command_model_current(files, texts)) {
        const std::string line = "building the offline recogniser's command language model in " +
                                 files.dir + " (a few seconds)";
        log.info(line);
        err << "mavu: " << printable(secrets::masked(line)) << std::endl;
        build_command_model(files, texts, general);
    }
    auto decoder = std::make_unique<SphinxDecoder>(SphinxOptions(general, files.dir));
    return std::make_unique<OfflineRecogniser>(std::move(microphone), std::move(decoder));
}
#endif

#ifdef MAVU_WITH_MICROPHONE
// The microphone, and each phrase sent to the transcription service.
class OnlineRecogniser final : public platform::Recogniser {
  public:
    OnlineRecogniser(std::unique_ptr<linux_backend::PulseMicrophone> microphone,
                     platform::net::TranscriptionConfig config)
        : m_microphone(std::move(microphone)), m_service(std::move(config)) {}
    platform::Phrase listen() override {
        return {m_microphone->capture(), linux_backend::PulseMicrophone::k_sample_rate, {}};
    }
    std::string recognise(const platform::Phrase& phrase, const std::string&) override {
        if (!phrase.text.empty()) return phrase.text;
        return m_service.transcribe(phrase.samples, phrase.sample_rate);
    }

  private:
    std::unique_ptr<linux_backend::PulseMicrophone> m_microphone;
    platform::net::TranscriptionHttp m_service;
};

std::unique_ptr<platform::Recogniser> online_recogniser(const Settings& settings) {
    auto microphone = std::make_unique<linux_backend::PulseMicrophone>();
    microphone->check();
    return std::make_unique<OnlineRecogniser>(
        std::move(microphone),
        platform::net::TranscriptionConfig{
            settings.transcription_host, settings.transcription_model, settings.transcription_key});
}
#endif

}  // namespace

std::unique_ptr<platform::Recogniser> make_recogniser(const Settings& settings, std::istream& in,
                                                      std::ostream& err, platform::Logger& log) {
    const auto& kind = settings.recogniser;
    std::string why;
    if (kind == "typed") return std::make_unique<TypedPhrases>(in);
    try {
        if (kind == "offline") {
#ifdef MAVU_WITH_SPHINX
            return offline_recogniser(err, log);
#else
            throw std::runtime_error("this build has no offline recogniser (pocketsphinx)");
#endif
        }
        if (kind == "online") {
#ifdef MAVU_WITH_MICROPHONE
            return online_recogniser(settings);
#else
            throw std::runtime_error("this build has no microphone (PulseAudio)");
#endif
        }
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
#ifdef MAVU_WITH_SPHINX
    using namespace linux_backend;
    try {
        const auto general = GeneralModel::installed();
        if (const auto missing = general.missing()) throw std::runtime_error(*missing);
        const CommandModelFiles files{default_command_model_dir()};
        const auto texts = command_phrase_texts();
        build_command_model(files, texts, general);
        out << "mavu: built the command language model from " << texts.size() << " rule texts in "
            << files.dir << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "mavu: cannot build the command language model: "
            << printable(secrets::masked(e.what())) << "\n";
        return 1;
    }
#else
    (void)out;
    err << "mavu: this build has no offline recogniser (pocketsphinx)\n";
    return 1;
#endif
}

}  // namespace mavu
