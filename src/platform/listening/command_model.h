#pragma once
// The command language model: what the assistant understands, as a trigram model over the
// texts of its rules, with pronunciations for the words the general dictionary lacks. Built
// once into a folder (a cache) and rebuilt when the rule texts change.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavu::platform::listening {

/// The general English model of pocketsphinx: acoustic model folder, dictionary, n-gram model.
struct GeneralModel {
    std::string acoustic;
    std::string dictionary;
    std::string language_model;
    /// The model installed by the pocketsphinx-en-us package.
    static GeneralModel installed();
    /// What is missing of it, if anything.
    std::optional<std::string> missing() const;
};

/// The files of a command model in its folder.
struct CommandModelFiles {
    std::string dir;
    std::string arpa() const { return dir + "/command.arpa"; }
    /// The words the biased decoder listens for, in the general dictionary's format ("mavu M AA
    /// V UW"): every word of the corpus and the general model's likeliest words.
    std::string dictionary() const { return dir + "/vocabulary.dict"; }
    /// The written form of words the rules spell with capitals ("mavu Mavu").
    std::string casing() const { return dir + "/casing.txt"; }
    /// The rule texts it was built from, to tell when it is out of date.
    std::string texts() const { return dir + "/texts.txt"; }
};

/// language-model in the cache folder (platform::cache_folder: ~/.cache/mavu, or
/// $XDG_CACHE_HOME/mavu when that is an absolute path); .cache/mavu/language-model below the
/// working folder when there is no home folder.
std::string default_command_model_dir();

/// The sentences of the corpus: each rule text as it is, after the wake word, and spoken
/// numbers in the sums, amounts and times that the number rules read.
std::vector<std::vector<std::string>> command_corpus(const std::vector<std::string>& texts);

/// Lower-case words of a text with everything but letters and apostrophes dropped.
std::vector<std::string> corpus_words(std::string_view text);

/// The written forms with capitals the texts use, by lower-case form: a word that the texts
/// write with a capital more often than without ("mavu" -> "Mavu", the first such spelling), and
/// a run of capitalised words of which one is not such a word ("new year" -> "New Year").
std::map<std::string, std::string> written_forms(const std::vector<std::string>& texts);

/// CMU phones ("M AA V UW") for espeak-ng's phoneme mnemonics ("m'A:vu:").
std::string cmu_phones_from_espeak(std::string_view espeak);

/// espeak-ng's phonemes of one word (the espeak-ng program, American English, started through
/// program_output). Throws std::runtime_error when the program cannot be run.
std::string espeak_phonemes(const std::string& word);

/// How many of the general model's words the biased decoder listens for besides the corpus's:
/// enough for everyday free text ("remember my keys are in my bag"). A decoder that searches
/// the whole general vocabulary (72 000 words) spends twice the time and hears commands worse.
constexpr std::size_t k_general_words = 5000;

/// The n words the general model finds likeliest on their own, likeliest first.
std::vector<std::string> likeliest_words(const GeneralModel& general, std::size_t n);

/// Whether the folder holds a model built from exactly these texts.
bool command_model_current(const CommandModelFiles& files, const std::vector<std::string>& texts);

/// Builds the model of the texts into the folder (created when missing). Throws
/// std::runtime_error when it cannot be written.
void build_command_model(const CommandModelFiles& files, const std::vector<std::string>& texts,
                         const GeneralModel& general);

/// Builds the model of the texts into the default folder whether or not it is current, and
/// returns the folder. Throws std::runtime_error when the general model is missing or the model
/// cannot be built.
std::string rebuild_default_command_model(const std::vector<std::string>& texts);

/// The casing table of a built model.
std::map<std::string, std::string> read_casing(const CommandModelFiles& files);

}  // namespace mavu::platform::listening
