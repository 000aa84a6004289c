// The offline decoder on phrases spoken by espeak-ng, with the command model built from the
// real rule lists into a scratch folder; and the synthesizers and rooms the phrases come from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "commands/families.h"
#include "core/text.h"
#include "fake_microphone.h"
#include "platform/listening/command_model.h"
#include "platform/listening/recogniser_sphinx.h"
#include "shell/command_phrases.h"
#include "spoken_corpus.h"
#include "support/scratch_cache_home.h"

namespace mavu::platform::listening {
namespace {

class OfflineRecogniserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                          ("mavu-lm-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*s_dir);
        build_command_model({s_dir->string()}, command_phrase_texts(), GeneralModel::installed());
        s_biased = new SphinxDecoder(SphinxOptions(GeneralModel::installed(), s_dir->string()));
    }
    static void TearDownTestSuite() {
        delete s_biased;
        std::filesystem::remove_all(*s_dir);
        delete s_dir;
    }
    static std::filesystem::path* s_dir;
    static SphinxDecoder* s_biased;
};
std::filesystem::path* OfflineRecogniserTest::s_dir = nullptr;
SphinxDecoder* OfflineRecogniserTest::s_biased = nullptr;

// The wake word is no English word: only the command model's pronunciation from espeak-ng
// lets the decoder hear it. How much the command model helps with whole commands is measured
// by bench/recognition_bench.
TEST_F(OfflineRecogniserTest, TheWakeWordIsHeard) {
    const auto samples = test::spoken_phrase("Mavu", {}, s_dir->string());
    EXPECT_EQ(normalise(s_biased->decode(samples)), "Mavu");
}

// Synthesized speech has nothing between its formants, and the decoder made little of it
// before the noise floor was added (the general model heard "what is your name" as "what did
// you").
TEST_F(OfflineRecogniserTest, SynthesizedCommandsAreHeard) {
    struct Case {
        const char* spoken;
        const char* voice;
        const char* heard;
    };
    for (const auto& c :
         {Case{"repeat what I said", "en-us", "repeat what I said"},
          Case{"what is your name", "en-us", "what is your name"},
          Case{"Mavu what time is it", "en-us+klatt", "Mavu what time is it"},
          Case{"set a timer for five minutes", "en-us+klatt", "set a timer for 5 minutes"}}) {
        const auto samples = test::spoken_phrase(c.spoken, {c.voice, 170}, s_dir->string());
        EXPECT_EQ(s_biased->decode(samples), c.heard) << c.spoken << " (" << c.voice << ")";
    }
}

// Every engine the benchmark speaks with gives 16 kHz audio as long as the phrase: festival's
// HTS voice writes 32 kHz, and a rate read wrongly doubles or halves the phrase.
TEST(SpokenCorpus, EveryEngineSpeaksThePhraseAtSixteenKilohertz) {
    const auto dir = std::filesystem::temp_directory_path().string();
    for (const auto& voice : {test::Voice{"en-us+klatt", 170, test::Engine::EspeakNg},
                              test::Voice{"kal16", 175, test::Engine::Flite},
                              test::Voice{"slt", 175, test::Engine::Flite},
                              test::Voice{"kal_diphone", 175, test::Engine::Festival},
                              test::Voice{"cmu_us_slt_arctic_hts", 175, test::Engine::Festival}}) {
        const auto samples = test::spoken_phrase("set a timer for five minutes", voice, dir);
        const double seconds = static_cast<double>(samples.size()) / 16000.0;
        EXPECT_GT(seconds, 1.0) << test::voice_label(voice);
        EXPECT_LT(seconds, 3.5) << test::voice_label(voice);
        EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 3000)
            << test::voice_label(voice);
    }
}

// flite speaks in its default voice when it has not the one asked for, and festival's text2wave
// succeeds without writing anything: neither may pass for the voice asked for.
TEST(SpokenCorpus, AVoiceTheEngineLacksFails) {
    const auto dir = std::filesystem::temp_directory_path().string();
    for (const auto engine :
         {test::Engine::EspeakNg, test::Engine::Flite, test::Engine::Festival}) {
        const test::Voice voice{"no_such_voice", 175, engine};
        EXPECT_THROW(test::spoken_phrase("hello", voice, dir), std::runtime_error)
            << test::voice_label(voice);
    }
}

// The room keeps the phrase's length, and the other voice comes in at the level asked for.
TEST(SpokenCorpus, TheRoomKeepsTheLengthAndMixesTheOtherVoiceBelowThePhrase) {
    std::vector<std::int16_t> phrase(16000);
    for (std::size_t i = 0; i < phrase.size(); ++i)
        phrase[i] = static_cast<std::int16_t>(10000 * std::sin(0.05 * static_cast<double>(i)));
    const std::vector<std::int16_t> other(700, 20000);
    auto mixed = phrase;
    test::mix_in(mixed, other, 20.0);
    double added = 0;
    for (std::size_t i = 0; i < mixed.size(); ++i) added += mixed[i] - phrase[i];
    // The phrase's loud parts are near 10000 / sqrt(2): 20 dB under is about 707 a sample.
    EXPECT_NEAR(added / static_cast<double>(mixed.size()), 707.0, 30.0);
    auto wet = phrase;
    test::add_reverb(wet, std::filesystem::temp_directory_path().string());
    EXPECT_EQ(wet.size(), phrase.size());
    EXPECT_NE(wet, phrase);
}

TEST(NoiseFloor, LiesBelowTheLoudPartsAndFillsDigitalSilence) {
    std::vector<std::int16_t> samples(16000, 0);
    for (std::size_t i = 4000; i < 12000; ++i) samples[i] = i % 2 ? 3000 : -3000;
    const auto rms = [](const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    const auto floored = with_noise_floor(samples, 30.0);
    // 3000 / 10^(30/20) is about 95.
    EXPECT_NEAR(rms(floored, 0, 4000), 95.0, 10.0);
    EXPECT_NEAR(rms(floored, 4000, 12000), 3000.0, 30.0);
    EXPECT_EQ(floored, with_noise_floor(samples, 30.0));  // the same noise every time
    const auto silent = with_noise_floor(std::vector<std::int16_t>(16000, 0), 30.0);
    EXPECT_NEAR(rms(silent, 0, 16000), 1.0, 0.3);
}

TEST(WrittenTranscript, RulesCasingAndDigits) {
    const std::map<std::string, std::string> casing = {{"mavu", "Mavu"}, {"year", "Year"}};
    EXPECT_EQ(written_transcript("mavu twelve times four plus three", casing), "Mavu 12 x 4 + 3");
    EXPECT_EQ(written_transcript("repeat what i said", casing), "repeat what I said");
    EXPECT_EQ(written_transcript("", casing), "");
}

// A word takes the spelling most texts give it; a capital the texts give it less often stays
// only in the capitalised run it stands in, which is written whole.
TEST(WrittenTranscript, PhrasesBeforeWordsAndTheCommonerSpelling) {
    const auto casing =
        written_forms({"Mavu translate hello", "open Google Translate", "new list", "till New Year",
                       "open Reddit", "post on Reddit", "open reddit", "Mavu"});
    EXPECT_EQ(casing, (std::map<std::string, std::string>{{"google", "Google"},
                                                          {"google translate", "Google Translate"},
                                                          {"mavu", "Mavu"},
                                                          {"new year", "New Year"},
                                                          {"reddit", "Reddit"},
                                                          {"year", "Year"}}));
    EXPECT_EQ(written_transcript("mavu translate hello to google translate", casing),
              "Mavu translate hello to Google Translate");
    EXPECT_EQ(written_transcript("make a new list till new year on reddit", casing),
              "make a new list till New Year on Reddit");
}

std::optional<RuleHit> handler_of(const RuleList& list, const std::string& said) {
    for (const auto& hit : list.match(said))
        if (hit.guard == Guard::Guarded) return hit;
    return std::nullopt;
}

// The decoder hears lower-case words; the command model's casing writes them as the rules spell
// them. Every example the decoder can write (words only) must, heard so, reach the row it reaches
// when typed: a word written with a capital that another rule needs in lower case fails here.
// Two rules want a spelling that others want otherwise; one casing cannot serve both.
const std::set<std::string> k_spelled_against_others = {
    "Mavu open Torrent",     // uTorrent's wake rule wants "Torrent", uTorrent Web's "torrent web"
    "open Translate please"  // "open Translate" wants the capital, every translation "translate"
};

TEST(CommandCasing, EveryExampleHeardInLowerCaseReachesTheRowItReachesTyped) {
    const auto casing = written_forms(command_phrase_texts());
    commands::Families families;
    const auto lists = commands::build_rule_lists(families);
    std::size_t heard = 0;
    for (const RuleList* list : {&lists.wake, &lists.conversation})
        for (const auto& row : list->rows()) {
            if (row.guard != Guard::Guarded) continue;
            for (const auto& example : row.examples) {
                const bool words_only = std::all_of(example.begin(), example.end(), [](char c) {
                    return std::isalpha(static_cast<unsigned char>(c)) || c == '\'' || c == ' ';
                });
                if (!words_only || k_spelled_against_others.count(example)) continue;
                std::string lower = example;
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const std::string written = normalise(written_transcript(lower, casing));
                const auto typed = handler_of(*list, example);
                const auto spoken = handler_of(*list, written);
                ++heard;
                ASSERT_TRUE(typed) << example;
                EXPECT_TRUE(spoken && spoken->family == typed->family && spoken->row == typed->row)
                    << (list->mode() == Mode::Wake ? "wake: \"" : "conversation: \"") << example
                    << "\" heard as \"" << written << "\" goes to "
                    << (spoken ? spoken->group + " " + spoken->family + " row " +
                                     std::to_string(spoken->row)
                               : std::string("no row"))
                    << ", typed to " << typed->group << " " << typed->family << " row "
                    << typed->row;
            }
        }
    EXPECT_GT(heard, 500u);
}

TEST_F(OfflineRecogniserTest, ModelIsCurrentOnlyForTheTextsItWasBuiltFrom) {
    const CommandModelFiles files{s_dir->string()};
    auto texts = command_phrase_texts();
    EXPECT_TRUE(command_model_current(files, texts));
    texts.push_back("open the pod bay doors");
    EXPECT_FALSE(command_model_current(files, texts));
}

// The decoder listens for the commands' words and everyday English, not for every word the
// general model knows: rare words only take time and turn up in place of commands.
TEST_F(OfflineRecogniserTest, VocabularyHoldsTheCommandsAndEverydayWords) {
    EXPECT_EQ(likeliest_words(GeneralModel::installed(), 3),
              (std::vector<std::string>{"the", "to", "i"}));
    std::ifstream in(CommandModelFiles{s_dir->string()}.dictionary());
    std::set<std::string> words;
    std::size_t entries = 0;
    for (std::string line; std::getline(in, line); ++entries)
        words.insert(line.substr(0, line.find_first_of(" (")));
    for (const char* word : {"mavu", "kilometers", "twelve", "remember", "milk", "bag", "hello"})
        EXPECT_TRUE(words.count(word)) << word;
    EXPECT_FALSE(words.count("portfolios"));
    EXPECT_GE(words.size(), k_general_words);
    EXPECT_LT(words.size(), 2 * k_general_words);
    EXPECT_GT(entries, words.size());  // words with two pronunciations keep both
}

TEST(CommandModel, EspeakPhonemesBecomeCmuPhones) {
    struct Case {
        const char* espeak;
        const char* cmu;
    };
    for (const auto& c : {Case{"m'A:vu:", "M AA V UW"}, Case{"z'avoUdd,i@3", "Z AE V OW D IH R"},
                          Case{"t2'aIm", "T AY M"}, Case{"a#l'A@m", "AH L AA R M"},
                          Case{"f'oUt#oUS,0p", "F OW T OW SH AA P"},
                          Case{"k'alkjUl,eIt#3", "K AE L K Y UH L EY T ER"}}) {
        EXPECT_EQ(cmu_phones_from_espeak(c.espeak), c.cmu) << c.espeak;
    }
}

TEST(CommandModel, CorpusHoldsTheTextsTheirWakeFormsAndSpokenNumbers) {
    EXPECT_EQ(corpus_words("Mavu what's 5 + 3, please"),
              (std::vector<std::string>{"mavu", "what's", "please"}));
    const auto corpus = command_corpus({"what time", "Mavu repeat"});
    const auto has = [&](std::vector<std::string> s) {
        return std::find(corpus.begin(), corpus.end(), s) != corpus.end();
    };
    EXPECT_TRUE(has({"what", "time"}));
    EXPECT_TRUE(has({"mavu", "what", "time"}));
    EXPECT_TRUE(has({"hey", "mavu", "what", "time"}));
    EXPECT_TRUE(has({"mavu", "repeat"}));
    EXPECT_FALSE(has({"mavu", "mavu", "repeat"}));
    bool sums = false;
    for (const auto& s : corpus) sums = sums || std::find(s.begin(), s.end(), "times") != s.end();
    EXPECT_TRUE(sums);
}

// The offline recogniser made as the assistant makes it, with its command model in the cache
// folder of a scratch XDG_CACHE_HOME and its voice profile looked for below it.
class OfflineRecogniserStart : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_DATA_HOME", (m_cache / "data").c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    std::unique_ptr<Recogniser> make(std::unique_ptr<Microphone> microphone) {
        return make_offline_recogniser(std::move(microphone), m_texts,
                                       [this](const std::string& line) { m_said.push_back(line); });
    }

    mavu::testing::ScratchCacheHome m_cache_home{"mavu-cache"};
    const std::filesystem::path& m_cache = m_cache_home.path();
    const std::vector<std::string> m_texts = {"what time is it", "Mavu repeat what I said"};
    std::vector<std::string> m_said;
};

// Without a microphone the recogniser fails at once: no model is built for nothing.
TEST_F(OfflineRecogniserStart, AMicrophoneThatCannotBeOpenedFailsBeforeTheModelIsBuilt) {
    int checks = 0;
    const std::string no_microphone = "[Errno -9996] Invalid input device: no microphone";
    try {
        make(std::make_unique<test::FakeMicrophone>(&checks, no_microphone));
        FAIL() << "a recogniser without a microphone was made";
    } catch (const OsError& e) {
        EXPECT_EQ(std::string(e.what()), no_microphone);
    }
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(m_said.empty());
    EXPECT_FALSE(std::filesystem::exists(m_cache));
}

// The model is built, and said to be, once; a later start finds it current.
TEST_F(OfflineRecogniserStart, BuildsTheCommandModelOnceAndListensToTheMicrophone) {
    int checks = 0;
    auto microphone = std::make_unique<test::FakeMicrophone>(&checks);
    microphone->phrases.push_back(std::vector<std::int16_t>(1600, 7));
    const auto recogniser = make(std::move(microphone));
    const auto dir = (m_cache / "mavu" / "language-model").string();
    ASSERT_EQ(m_said.size(), 1u);
    EXPECT_EQ(m_said[0], "building the offline recogniser's command language model in " + dir +
                             " (a few seconds)");
    EXPECT_TRUE(command_model_current({dir}, m_texts));
    const auto phrase = recogniser->listen();
    EXPECT_EQ(phrase.samples, std::vector<std::int16_t>(1600, 7));
    EXPECT_EQ(phrase.sample_rate, 16000u);
    Phrase typed;
    typed.text = "what time is it";
    EXPECT_EQ(recogniser->recognise(typed, "en-US"), "what time is it");

    make(std::make_unique<test::FakeMicrophone>(&checks));
    EXPECT_EQ(m_said.size(), 1u);
    EXPECT_EQ(checks, 2);
}

// A profile that loads is said at the start; one that does not is said and left out, and the
// recogniser listens with the general model.
TEST_F(OfflineRecogniserStart, TheVoiceProfileInUseIsSaidAndOneThatDoesNotLoadIsLeftOut) {
    const auto profile = m_cache / "data" / "mavu" / "voice-profile";
    std::filesystem::create_directories(profile);
    // The general model's own files are a profile that changes nothing.
    const auto acoustic = std::filesystem::path(GeneralModel::installed().acoustic);
    for (const char* file : {"means", "variances", "sendump", "transition_matrices"})
        std::filesystem::copy_file(acoustic / file, profile / file);
    int checks = 0;
    make(std::make_unique<test::FakeMicrophone>(&checks));
    ASSERT_EQ(m_said.size(), 2u);
    EXPECT_EQ(m_said[1], "listening with the voice profile in " + profile.string());

    m_said.clear();
    std::ofstream(profile / "means", std::ios::trunc) << "not the model's means";
    const auto recogniser = make(std::make_unique<test::FakeMicrophone>(&checks));
    ASSERT_EQ(m_said.size(), 1u);
    EXPECT_EQ(
        m_said[0].rfind("the voice profile in " + profile.string() + " cannot be loaded (", 0), 0u)
        << m_said[0];
    EXPECT_NE(m_said[0].find("); listening with the general model"), std::string::npos);
}

}  // namespace
}  // namespace mavu::platform::listening
