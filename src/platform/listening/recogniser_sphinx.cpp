/*
 * Turns captured phrases into text with pocketsphinx. The factory checks the model and the
 * microphone, rebuilds the command language model when it is out of date and makes a decoder, with
 * a voice profile when one loads. For each phrase without text the recogniser first looks for a
 * changed profile, swaps the decoder if a new one loads, then decodes: optional cleaning and added
 * noise, the search, and the written forms of the words. Between phrases it keeps the decoder and
 * the stamp of the profile last tried.
 */
#include "platform/listening/recogniser_sphinx.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "base/spoken_numbers.h"
#include "platform/errors.h"
#include "platform/listening/voice_training.h"
#include "platform/paths.h"

namespace mavu::platform::listening {
namespace {

// Frees a language model when a later step of the constructor throws, until release hands it on.
struct NgramDeleter {
    void operator()(ngram_model_t* m) const { ngram_model_free(m); }
};
using Ngram = std::unique_ptr<ngram_model_t, NgramDeleter>;

}  // namespace

SphinxDecoder::SphinxDecoder(const SphinxOptions& o)
    : m_noise_floor_db(o.noise_floor_db),
      m_cleaning(o.cleaning),
      m_voice_profile(!o.voice_profile_dir.empty()) {
    if (const auto missing = o.general.missing()) throw std::runtime_error(*missing);
    // The biased decoder listens only for the command model's vocabulary.
    const std::string dictionary = o.command_model_dir.empty()
                                       ? o.general.dictionary
                                       : CommandModelFiles{o.command_model_dir}.dictionary();
    // Later arguments take the place of earlier ones of the same name.
    std::map<std::string, std::string> named = {
        {"-hmm", o.general.acoustic}, {"-dict", dictionary}, {"-logfn", "/dev/null"}};
    std::vector<std::string> args;
    if (!o.voice_profile_dir.empty())
        args = voice_profile_args(VoiceProfileFiles{o.voice_profile_dir});
    args.insert(args.end(), o.decoder_args.begin(), o.decoder_args.end());
    // Read as name and value pairs; a last name without a value is dropped. The order gives the
    // precedence: the defaults above, then the profile's arguments, then decoder_args.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) named[args[i]] = args[i + 1];
    std::string program = "mavu";
    std::vector<char*> argv = {program.data()};
    // argv points into the map's own strings, so the map must stay unchanged until the
    // configuration has been parsed.
    for (auto& [name, value] : named) {
        argv.push_back(const_cast<char*>(name.data()));
        argv.push_back(value.data());
    }
    cmd_ln_t* config = cmd_ln_parse_r(nullptr, ps_args(), static_cast<std::int32_t>(argv.size()),
                                      argv.data(), TRUE);
    if (!config) throw std::runtime_error("pocketsphinx refused its configuration");
    m_ps = ps_init(config);
    if (!m_ps) {
        cmd_ln_free_r(config);
        throw std::runtime_error("pocketsphinx cannot load the model in " + o.general.acoustic);
    }
    // The language model is read after ps_init because it needs the decoder's log math, so that
    // its scores are in the same base as the decoder's.
    Ngram general(ngram_model_read(config, o.general.language_model.c_str(), NGRAM_AUTO,
                                   ps_get_logmath(m_ps)));
    cmd_ln_free_r(config);  // the decoder holds its own reference
    if (!general) throw std::runtime_error("cannot read " + o.general.language_model);

    ngram_model_t* search_model = nullptr;
    if (o.command_model_dir.empty()) {
        search_model = general.release();
    } else {
        const CommandModelFiles files{o.command_model_dir};
        Ngram command(ngram_model_read(ps_get_config(m_ps), files.arpa().c_str(), NGRAM_ARPA,
                                       ps_get_logmath(m_ps)));
        if (!command) throw std::runtime_error("cannot read " + files.arpa());
        ngram_model_t* models[] = {general.get(), command.get()};
        char general_name[] = "general";
        char command_name[] = "command";
        char* names[] = {general_name, command_name};
        // In the order of models and names, and summing to 1: a command_weight of 0.7 leaves 0.3
        // for the general model.
        const float32 weights[] = {1.0f - o.command_weight, o.command_weight};
        search_model = ngram_model_set_init(ps_get_config(m_ps), models, names, weights, 2);
        // Checked before the releases below, so that on failure both models are still freed here.
        if (!search_model) throw std::runtime_error("cannot interpolate the language models");
        // The set holds the models from here on.
        general.release();
        command.release();
        m_casing = read_casing(files);
    }
    // The search owns the model from here on.
    const int set = ps_set_lm(m_ps, "mavu", search_model);
    // ps_set_lm only registers the search under its name; ps_set_search makes it the one that
    // decodes.
    if (set < 0 || ps_set_search(m_ps, "mavu") < 0)
        throw std::runtime_error("pocketsphinx cannot search with the language model");
}

SphinxDecoder::~SphinxDecoder() {
    if (m_ps) ps_free(m_ps);
}

// Decodes one whole phrase as one utterance. The last two arguments of ps_process_raw say that the
// search is to run (FALSE) and that the samples are the full utterance (TRUE), so a phrase must
// not be handed over in pieces here.
std::string SphinxDecoder::decode(const std::vector<std::int16_t>& heard) {
    if (ps_start_utt(m_ps) < 0) throw std::runtime_error("pocketsphinx cannot start");
    std::vector<std::int16_t> cleaned_samples;
    if (m_cleaning.any()) cleaned_samples = cleaned(heard, m_cleaning);
    const auto& samples = m_cleaning.any() ? cleaned_samples : heard;
    if (m_noise_floor_db > 0) {
        // The noise goes in after the cleaning, so the noise suppressor does not get to see it.
        const auto floored = with_noise_floor(samples, m_noise_floor_db);
        ps_process_raw(m_ps, floored.data(), floored.size(), FALSE, TRUE);
    } else {
        ps_process_raw(m_ps, samples.data(), samples.size(), FALSE, TRUE);
    }
    ps_end_utt(m_ps);
    std::int32_t score = 0;
    const char* hyp = ps_get_hyp(m_ps, &score);
    // Stays empty when pocketsphinx has no hypothesis and returns null.
    std::string words;
    // The hypothesis holds no fillers; word variants carry "(2)" only in segment lists.
    if (hyp) words = hyp;
    return written_transcript(words, m_casing);
}

// Adds Gaussian noise whose level lies below_db under the phrase's loud parts. Loudness is the
// root mean square of each 320-sample frame, taken at nine tenths of the way up the sorted levels,
// so a few very loud frames do not set it.
std::vector<std::int16_t> with_noise_floor(const std::vector<std::int16_t>& samples,
                                           double below_db) {
    constexpr std::size_t k_frame = 320;
    std::vector<double> levels;
    for (std::size_t i = 0; i + k_frame <= samples.size(); i += k_frame) {
        double sum = 0;
        for (std::size_t j = i; j < i + k_frame; ++j)
            sum += static_cast<double>(samples[j]) * samples[j];
        levels.push_back(std::sqrt(sum / k_frame));
    }
    double loud = 0;
    if (!levels.empty()) {
        // With 50 frames this is index 45; the index stays below the size for any non-empty list.
        // nth_element puts the right value there without sorting the rest.
        const auto tenth = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() * 9 / 10);
        std::nth_element(levels.begin(), tenth, levels.end());
        loud = *tenth;
    }
    // A loud level of 1000 with below_db at 40 is divided by 100, giving a sigma of 10. The
    // minimum of 1 covers silence and phrases shorter than one frame, where loud stays 0.
    const double sigma = std::max(1.0, loud / std::pow(10.0, below_db / 20.0));
    // Seeded from the length alone, so the same phrase gets the same noise each time it is
    // decoded.
    std::minstd_rand rng(static_cast<std::uint32_t>(samples.size()) + 1u);
    std::normal_distribution<double> gauss(0.0, sigma);
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<std::int16_t>(
            std::clamp(std::round(samples[i] + gauss(rng)), -32768.0, 32767.0));
    return out;
}

// Walks the words from left to right and replaces the longest run found in the casing map. With
// "new year" mapped to "New Year", "happy new year" keeps "happy", then matches two words at once.
std::string written_transcript(const std::string& words,
                               const std::map<std::string, std::string>& casing) {
    std::istringstream in(words);
    const std::vector<std::string> heard{std::istream_iterator<std::string>(in),
                                         std::istream_iterator<std::string>()};
    std::size_t longest = 1;  // the most words of a written phrase
    // Words in a key are its spaces plus one, which bounds how many words are tried together
    // below.
    for (const auto& [key, written] : casing)
        longest = std::max<std::size_t>(longest, 1 + std::count(key.begin(), key.end(), ' '));
    std::string out;
    for (std::size_t i = 0; i < heard.size();) {
        // The longest written form that starts here: a phrase ("New Year") before its words.
        std::string word = heard[i];
        std::size_t taken = 1;
        // At least one word is left here and longest is at least 1, so n starts at 1 or more and
        // the unsigned count stops at 0 without wrapping.
        for (std::size_t n = std::min(longest, heard.size() - i); n >= 1; --n) {
            std::string key = heard[i];
            for (std::size_t k = 1; k < n; ++k) key += ' ' + heard[i + k];
            if (const auto it = casing.find(key); it != casing.end()) {
                word = it->second;
                taken = n;
                break;
            }
        }
        if (word == "i") word = "I";
        out += (out.empty() ? "" : " ") + word;
        i += taken;
    }
    // Numbers are handled last, on the joined text, so the casing keys are matched against the
    // words as they were heard.
    return written_numbers(out);
}

namespace {

// A voice profile as last seen: its folder and when its weights were written.
struct ProfileStamp {
    std::string dir;
    std::filesystem::file_time_type written{};
    bool operator==(const ProfileStamp&) const = default;
};

// Empty when the folder has no usable profile. If the time cannot be read, a fixed default stands
// in, so repeated failures compare equal and do not cause a reload at each phrase.
std::optional<ProfileStamp> stamp_of(const std::string& folder) {
    const auto profile = usable_voice_profile(folder);
    if (!profile) return std::nullopt;
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(fs_path(profile->mixture_weights()), ec);
    return ProfileStamp{profile->dir, ec ? std::filesystem::file_time_type{} : written};
}

// The decoder with the profile (none when it is empty); a profile that does not load is told
// and left out, and nullptr returned when keep_without is false.
std::unique_ptr<SphinxDecoder> decoder_with(SphinxOptions options, const std::string& profile,
                                            const std::function<void(const std::string&)>& told,
                                            bool keep_without) {
    // The options are a copy, so the caller's stay without this profile.
    options.voice_profile_dir = profile;
    try {
        if (!profile.empty())
            if (const auto problem = voice_profile_problem({profile}, options.general))
                throw std::runtime_error(*problem);
        return std::make_unique<SphinxDecoder>(options);
    } catch (const std::exception& e) {
        // Without a profile there is nothing simpler to fall back on, so the error goes to the
        // caller.
        if (profile.empty()) throw;
        // A profile made for another version of the general model, say: the general one
        // still hears the user.
        if (told)
            told("the voice profile in " + profile + " cannot be loaded (" + e.what() + "); " +
                 (keep_without ? "listening with the general model" : "it is left out"));
    }
    if (!keep_without) return nullptr;
    // This second attempt is outside the try block: if the general model fails too, its error
    // passes on.
    options.voice_profile_dir.clear();
    return std::make_unique<SphinxDecoder>(options);
}

}  // namespace

// What is needed to build a new decoder later. The stamp in seen is of the profile last tried,
// whether or not it loaded.
struct OfflineRecogniser::Followed {
    SphinxOptions options;
    std::string folder;
    std::function<void(const std::string&)> told;
    std::optional<ProfileStamp> seen;
};

Phrase OfflineRecogniser::listen() {
    return Phrase{m_microphone->capture(), m_microphone->sample_rate(), {}};
}

std::string OfflineRecogniser::recognise(const Phrase& phrase, const std::string&) {
    if (!phrase.text.empty()) return phrase.text;
    // Done before decoding, so a newly trained profile already serves this phrase.
    load_changed_profile();
    const auto text = m_decoder->decode(phrase.samples);
    if (text.empty()) throw SpeechNotRecognised("no words were recognised");
    return text;
}

void OfflineRecogniser::follow_voice_profile(SphinxOptions options, std::string folder,
                                             std::function<void(const std::string&)> told) {
    // The stamp is taken now, so the first phrase does not load again a profile that was there at
    // the start.
    m_followed = std::make_shared<Followed>(
        Followed{std::move(options), folder, std::move(told), stamp_of(folder)});
}

void OfflineRecogniser::load_changed_profile() {
    if (!m_followed) return;
    auto now = stamp_of(m_followed->folder);
    if (now == m_followed->seen) return;
    // Recorded before the load is tried, so a profile that fails is reported once and not tried
    // again until it changes. Recording its absence also means that the same profile, put back
    // later, is loaded again.
    m_followed->seen = now;
    // A profile that went away leaves the decoder as it is: it stays loaded until the next start.
    if (!now) return;
    // With false, a failed load gives nullptr and the current decoder goes on. The old one is
    // replaced only once the new one is complete, so both are in memory for a moment.
    if (auto decoder = decoder_with(m_followed->options, now->dir, m_followed->told, false)) {
        m_decoder = std::move(decoder);
        if (m_followed->told) m_followed->told("listening with the voice profile in " + now->dir);
    }
}

std::unique_ptr<Recogniser> make_offline_recogniser(
    std::unique_ptr<Microphone> microphone, const std::vector<std::string>& command_texts,
    const std::function<void(const std::string& line)>& building,
    VoiceProfileChoice voice_profile) {
    const auto general = GeneralModel::installed();
    if (const auto missing = general.missing()) throw std::runtime_error(*missing);
    // The microphone first: without one, building the model would be time lost.
    microphone->check();
    const CommandModelFiles files{default_command_model_dir()};
    if (!command_model_current(files, command_texts)) {
        if (building)
            building("building the offline recogniser's command language model in " + files.dir +
                     " (a few seconds)");
        // Must finish before the decoder is made, which reads the dictionary and the language
        // model from this folder.
        build_command_model(files, command_texts, general);
    }
    const SphinxOptions options(general, files.dir);
    if (voice_profile == VoiceProfileChoice::None)
        return std::make_unique<OfflineRecogniser>(std::move(microphone),
                                                   std::make_unique<SphinxDecoder>(options));
    const auto folder = default_voice_profile_dir();
    const auto profile = usable_voice_profile(folder);
    auto decoder = decoder_with(options, profile ? profile->dir : std::string(), building, true);
    // decoder_with may have fallen back to the general model, so the decoder itself is asked
    // before the profile is announced.
    if (profile && building && decoder->has_voice_profile())
        building("listening with the voice profile in " + profile->dir);
    auto recogniser =
        std::make_unique<OfflineRecogniser>(std::move(microphone), std::move(decoder));
    // A training that ends while the assistant runs is heard from the next phrase on.
    recogniser->follow_voice_profile(options, folder, building);
    return recogniser;
}

}  // namespace mavu::platform::listening
