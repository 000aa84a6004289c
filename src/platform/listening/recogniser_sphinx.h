#pragma once
// Offline speech-to-text with pocketsphinx: the general English model, biased toward the
// assistant's commands by interpolating it with the command model, and the microphone.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/listening/command_model.h"
#include "platform/listening/noise_cleaning.h"
#include "platform/microphone.h"
#include "platform/recogniser.h"

struct ps_decoder_s;

namespace mavu::platform::listening {

struct SphinxOptions {
    explicit SphinxOptions(GeneralModel general_model = GeneralModel::installed(),
                           std::string command_model = {})
        : general(std::move(general_model)), command_model_dir(std::move(command_model)) {}
    GeneralModel general;
    /// The command model's folder; empty decodes with the general model alone.
    std::string command_model_dir;
    /// A voice profile's folder (VoiceProfileFiles), loaded over the general acoustic model;
    /// empty loads none.
    std::string voice_profile_dir;
    /// The command model's share of the interpolated probability.
    float command_weight = 0.97f;
    /// How far (dB) below the phrase's loud parts the noise floor added before decoding lies;
    /// 0 adds none.
    double noise_floor_db = 30.0;
    /// What is taken out of the phrase before that floor is added: nothing, since no cleaning
    /// raised the recognition bench's noisy figures without lowering its clean ones (see the
    /// README); the bench tries them (MAVU_BENCH_CLEANING).
    NoiseCleaning cleaning;
    /// Decoder arguments as pocketsphinx's command line spells them; a later one takes the place
    /// of an earlier one of the same name. At most five words ending in a frame and a tighter
    /// word beam take a sixth off the time for as many commands right (bench/recognition_bench);
    /// dropping the second, flat pass or computing densities every other frame would take half
    /// off, but cost phrases such as "twelve times four plus three".
    std::vector<std::string> decoder_args = {"-maxwpf", "5", "-wbeam", "1e-25"};
};

/// One pocketsphinx decoder. Not safe to share between threads.
class SphinxDecoder {
  public:
    /// Loads the models. Throws std::runtime_error naming what is missing or unreadable.
    explicit SphinxDecoder(const SphinxOptions& options);
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    /// The words heard in 16 kHz mono audio, lower-case except where the rules spell a word
    /// with capitals ("Mavu"); empty when nothing was made of it.
    std::string decode(const std::vector<std::int16_t>& samples);

    /// Whether a voice profile was loaded over the general model.
    bool has_voice_profile() const { return m_voice_profile; }

  private:
    ps_decoder_s* m_ps = nullptr;
    std::map<std::string, std::string> m_casing;
    double m_noise_floor_db = 0;
    NoiseCleaning m_cleaning;
    bool m_voice_profile = false;
};

/// The samples with white noise added at below_db under the level of their loudest tenth
/// (20 ms frames), at least one step of the sample scale. The acoustic model learned speech
/// recorded through microphones, whose spectrum never falls to nothing; synthesized or
/// digitally mixed speech does between its formants, and the features of those empty bands
/// then outweigh the speech. The noise is the same for the same samples.
std::vector<std::int16_t> with_noise_floor(const std::vector<std::int16_t>& samples,
                                           double below_db);

/// The written form of a decoded text: the rules' casing and spoken numbers as digits.
std::string written_transcript(const std::string& words,
                               const std::map<std::string, std::string>& casing);

/// The microphone and the offline decoder as the listening loop's recogniser.
class OfflineRecogniser final : public Recogniser {
  public:
    OfflineRecogniser(std::unique_ptr<Microphone> microphone,
                      std::unique_ptr<SphinxDecoder> decoder)
        : m_microphone(std::move(microphone)), m_decoder(std::move(decoder)) {}
    Phrase listen() override;
    std::string recognise(const Phrase& phrase, const std::string& language) override;

    /// From here on, before each phrase is decoded, a voice profile in the folder that is new
    /// or changed since the last look (a training just ended) is loaded, with the options
    /// otherwise as given; a profile that does not load leaves the decoder as it is, and told
    /// says why. The profile the decoder holds now counts as seen.
    void follow_voice_profile(SphinxOptions options, std::string folder,
                              std::function<void(const std::string& line)> told);

  private:
    struct Followed;
    void load_changed_profile();
    std::unique_ptr<Microphone> m_microphone;
    std::unique_ptr<SphinxDecoder> m_decoder;
    std::shared_ptr<Followed> m_followed;
};

/// What make_offline_recogniser loads as the voice profile: the default folder's profile when
/// there is one, or none.
enum class VoiceProfileChoice { Default, None };

/// The offline recogniser on the microphone, with the installed general model, the command
/// model of the texts in its default folder and, unless told not to, the user's voice profile
/// (one that does not load is left out, after `building` has been told why), followed as it
/// changes (follow_voice_profile). The general model is
/// looked for first and the microphone opened once next (OsError), so that neither failure waits
/// for a model to be built; a command model that is not current is then built, after building has
/// been told a line saying so (it takes a few seconds). Throws std::runtime_error saying what is
/// missing.
std::unique_ptr<Recogniser> make_offline_recogniser(
    std::unique_ptr<Microphone> microphone, const std::vector<std::string>& command_texts,
    const std::function<void(const std::string& line)>& building,
    VoiceProfileChoice voice_profile = VoiceProfileChoice::Default);

}  // namespace mavu::platform::listening
