// Voice training end to end: prompts spoken by one espeak-ng voice, saved as the user's WAV
// recordings, trained into a profile through sphinxtrain, and the decoder listening to that
// voice with and without it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/listening/command_model.h"
#include "platform/listening/mixture_weights.h"
#include "platform/listening/recogniser_sphinx.h"
#include "platform/listening/resample.h"
#include "platform/listening/voice_training.h"
#include "platform/native_recogniser.h"
#include "platform/voice_training.h"
#include "shell/command_phrases.h"
#include "spoken_corpus.h"

namespace mavu::platform::listening {
namespace {

namespace fs = std::filesystem;

// The voice trained on, and the one the training should not have to be told apart from.
const test::Voice k_voice{"en-us+klatt4", 160};

// Gives a test a folder of its own under the system's temp directory and removes it when the test
// leaves scope. The process id in the name keeps two test runs at the same time apart.
class Scratch {
  public:
    explicit Scratch(const std::string& name)
        : m_dir(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        // An earlier process with the same id may have died before its destructor ran; its files
        // would otherwise mix with this run's.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~Scratch() { fs::remove_all(m_dir); }
    const fs::path& dir() const { return m_dir; }

  private:
    fs::path m_dir;
};

// Writes the low bytes of v, lowest first, as WAV headers and samples need, whatever the host's
// byte order: 44100 (0xAC44) in 4 bytes goes out as 44 AC 00 00.
void put(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// As a recorder elsewhere would save it: 44.1 kHz stereo, with a moment of silence around.
void write_recording(const fs::path& path, const std::vector<std::int16_t>& speech16k) {
    // 4800 zeros at 16 kHz are 0.3 s of silence before the speech; the 6400 added below are 0.4 s
    // after it.
    std::vector<std::int16_t> padded(4800, 0);
    padded.insert(padded.end(), speech16k.begin(), speech16k.end());
    padded.resize(padded.size() + 6400, 0);
    const auto samples = resample(padded, 16000, 44100);
    std::ofstream out(path, std::ios::binary);
    // Four bytes per sample of speech: 16 bits for the left channel and 16 for the right.
    const auto data = static_cast<std::uint32_t>(samples.size() * 4);
    out << "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk with its
    // header, 8 of the data chunk's header, then the samples.
    put(out, 36 + data, 4);
    out << "WAVEfmt ";
    // The fmt chunk in its fixed order: chunk length 16, format 1 (PCM), two channels, frames per
    // second, bytes per second (44100 * 4), bytes per frame, bits per sample.
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 2, 2);
    put(out, 44100, 4);
    put(out, 44100 * 4, 4);
    put(out, 4, 2);
    put(out, 16, 2);
    out << "data";
    put(out, data, 4);
    for (const auto s : samples) {
        // The same sample goes to both channels, so mixing them down by averaging gives the mono
        // speech back.
        put(out, static_cast<std::uint16_t>(s), 2);
        put(out, static_cast<std::uint16_t>(s), 2);
    }
}

// A file that can't be opened gives an empty string, so a comparison with expected content fails
// instead of throwing.
std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The decoder reads the weights as probabilities exactly as it reads its own compact table:
// the conversion loses nothing it hears.
TEST(MixtureWeightForms, TheDecoderHearsTheSameWithTheWeightsAsProbabilities) {
    const Scratch scratch("mavu-mixw-model");
    const auto general = GeneralModel::installed();
    const fs::path copy = scratch.dir() / "model";
    fs::create_directories(copy);
    // The copy goes without sendump, so that it holds the weights only in the form written by
    // write_mixture_weights.
    for (const auto& entry : fs::directory_iterator(general.acoustic))
        if (entry.path().filename() != "sendump")
            fs::copy(entry.path(), copy / entry.path().filename());
    const auto weights = read_sendump(general.acoustic + "/sendump");
    write_mixture_weights((copy / "mixture_weights").string(), weights);
    // And back: the installed table's bytes, to the last one.
    write_sendump((scratch.dir() / "sendump").string(), weights);
    const auto original = bytes_of(general.acoustic + "/sendump");
    const auto again = bytes_of((scratch.dir() / "sendump").string());
    // One byte per weight. The tables are compared from the end of both files, because the headers
    // before them may differ in text and length.
    const std::size_t table = weights.senones * weights.streams * weights.densities;
    // Checked first: with a shorter file the unsigned subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(again.size(), table);
    EXPECT_EQ(again.substr(again.size() - table), original.substr(original.size() - table));

    GeneralModel converted = general;
    converted.acoustic = copy.string();
    // The two decoders differ in nothing but the acoustic folder, so a difference in what they
    // hear comes from the form of the weights.
    SphinxDecoder installed{SphinxOptions(general)}, from_probabilities{SphinxOptions(converted)};
    for (const char* phrase :
         {"what is the weather like", "open the door please", "remind me to call my mother"}) {
        const auto samples =
            test::spoken_phrase(phrase, {"en-us+klatt", 170}, scratch.dir().string());
        const auto heard = installed.decode(samples);
        // Two decoders that both heard nothing would agree as well and prove nothing.
        EXPECT_FALSE(heard.empty()) << phrase;
        EXPECT_EQ(from_probabilities.decode(samples), heard) << phrase;
    }
}

// The assistant's recogniser, running while the user trains: the profile is heard from the
// first phrase after the training ends.
TEST(VoiceTraining, APhraseMisheardBeforeTrainingIsHeardRightAfter) {
    const Scratch scratch("mavu-voice-training");
    ::setenv("XDG_DATA_HOME", (scratch.dir() / "data").c_str(), 1);
    const auto model = (scratch.dir() / "model").string();
    build_command_model({model}, command_phrase_texts(), GeneralModel::installed());
    const SphinxOptions options(GeneralModel::installed(), model);
    OfflineRecogniser recogniser(nullptr, std::make_unique<SphinxDecoder>(options));
    std::vector<std::string> told;
    // The profile folder is asked for after XDG_DATA_HOME points into the scratch folder, so the
    // real user's profile is neither followed nor replaced.
    recogniser.follow_voice_profile(options, default_voice_profile_dir(),
                                    [&told](const std::string& line) { told.push_back(line); });

    // The same voice a little slower, in white noise at 20 dB: phrases that are not prompts.
    struct Case {
        const char* spoken;
        // The recogniser writes numbers as digits, so the expected text can differ from the spoken
        // one: "six fifteen" becomes "6:15".
        const char* written;
        unsigned seed;
    };
    const Case cases[] = {
        {"what time is it", "what time is it", 2},
        {"Mavu say hello there", "Mavu say hello there", 6},
        {"set an alarm for six fifteen", "set an alarm for 6:15", 15},
        {"Mavu set a timer for ten seconds", "Mavu set a timer for 10 seconds", 17},
        {"remind me in twenty minutes to call home", "remind me in 20 minutes to call home", 18},
        {"Mavu convert ten miles to kilometers", "Mavu convert 10 miles to kilometers", 22},
    };
    // Prepared once, so that the counts before and after the training come from identical samples.
    std::vector<Phrase> phrases;
    for (const auto& c : cases) {
        auto samples = test::spoken_phrase(c.spoken, {k_voice.name, 150}, scratch.dir().string());
        test::add_noise(samples, 20, c.seed);
        std::vector<std::int16_t> padded(4800, 0);
        padded.insert(padded.end(), samples.begin(), samples.end());
        // 11200 zeros are 0.7 s of silence after the phrase.
        padded.resize(padded.size() + 11200, 0);
        phrases.push_back({padded, 16000, {}});
    }
    // Counts the phrases heard exactly as written. One that is not recognised leaves heard empty
    // and counts as a miss rather than ending the test.
    const auto right = [&](const char* when) {
        int count = 0;
        for (std::size_t i = 0; i < phrases.size(); ++i) {
            std::string heard;
            try {
                heard = recogniser.recognise(phrases[i], "en-US");
            } catch (const SpeechNotRecognised&) {
            }
            std::cout << when << ": " << cases[i].spoken << " -> " << heard << "\n";
            count += heard == cases[i].written;
        }
        return count;
    };
    // At most 2 of 6 right now and at least 5 later: the training has to gain three phrases or
    // more to pass.
    EXPECT_LE(right("before"), 2);
    EXPECT_TRUE(told.empty());

    const fs::path recordings = scratch.dir() / "recordings";
    fs::create_directories(recordings);
    for (const auto& prompt : voice_training_prompts())
        write_recording(recordings / prompt.file,
                        test::spoken_phrase(prompt.sentence, k_voice, scratch.dir().string()));
    std::vector<std::string> steps;
    // The recogniser made above stays in use and is not told of the training; it has to notice the
    // new profile itself.
    const auto dir = train_native_voice_from_folder(
        recordings.string(), [&steps](const std::string& line) { steps.push_back(line); });
    EXPECT_EQ(dir, (scratch.dir() / "data" / "mavu" / "voice-profile").string());
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "100 % done");
    EXPECT_FALSE(fs::exists(dir + ".training")) << "the work folder is left behind";

    EXPECT_GE(right("after"), 5);
    // Checked after the phrases were heard again. The single line also shows that the profile was
    // announced once, not per phrase.
    EXPECT_EQ(told, std::vector<std::string>{"listening with the voice profile in " + dir});
    ::unsetenv("XDG_DATA_HOME");
}

// Each way of failing must throw and leave the files in dir as they were. They hold the word
// "previous" instead of real model data, so any overwriting shows.
TEST(VoiceTraining, AFailedOrInterruptedTrainingLeavesThePreviousProfile) {
    const Scratch scratch("mavu-voice-kept");
    const std::string dir = (scratch.dir() / "voice-profile").string();
    const VoiceProfileFiles previous{dir};
    fs::create_directories(dir);
    for (const auto& file : {previous.means(), previous.variances(), previous.mixture_weights(),
                             previous.transitions()})
        std::ofstream(file) << "previous";
    std::vector<TrainingRecording> recordings;
    for (const char* sentence : {"the quiet river", "a yellow kite"})
        recordings.push_back(
            {sentence, test::spoken_phrase(sentence, k_voice, scratch.dir().string())});

    struct Case {
        const char* what;
        TrainingTools tools;
        const char* message;
    };
    TrainingTools no_sphinxtrain;
    no_sphinxtrain.sphinxtrain_dir = (scratch.dir() / "nowhere").string();
    TrainingTools cut_short;
    cut_short.limit = std::chrono::milliseconds(1);
    TrainingTools failing;
    // The command false does nothing but exit with an error, which stands for a tool that fails.
    failing.mdef_convert = "false";
    for (const auto& c : {Case{"no sphinxtrain", no_sphinxtrain, "sphinxtrain's bw"},
                          Case{"a step that does not end in time", cut_short, "did not end"},
                          Case{"a step that fails", failing, "false failed"}}) {
        try {
            train_voice_profile(recordings, GeneralModel::installed(), dir, c.tools, {});
            ADD_FAILURE() << c.what << ": trained";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
        EXPECT_EQ(bytes_of(previous.means()), "previous") << c.what;
        // The profile still counts as usable although its files hold only a word: their content is
        // not examined here.
        EXPECT_EQ(usable_voice_profile(dir)->dir, dir) << c.what;
    }
    // Cancelled as it is told a step (the window's Cancel does so), the training stops there.
    EXPECT_THROW(train_voice_profile(recordings, GeneralModel::installed(), dir, {},
                                     [](double done, const std::string&) {
                                         // The exception thrown by the progress callback has to
                                         // come out of train_voice_profile. The comparison is >=
                                         // because the reported steps need not hit 0.6 exactly.
                                         if (done >= 0.6) throw std::runtime_error("cancelled");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(bytes_of(previous.means()), "previous");
    // A comma in the profile's path is no reason to fail.
    const std::string with_comma = (scratch.dir() / "o,brien" / "voice-profile").string();
    // The same two recordings train successfully with the default tools, so the failures above
    // came from the tools and not from too little speech. The parent folder does not exist
    // beforehand.
    train_voice_profile(recordings, GeneralModel::installed(), with_comma, {}, {});
    EXPECT_TRUE(usable_voice_profile(with_comma));
    // Cut short between its two renames, the replacing leaves the previous profile in .old.
    fs::rename(dir, dir + ".old");
    ASSERT_TRUE(usable_voice_profile(dir));
    EXPECT_EQ(usable_voice_profile(dir)->dir, dir + ".old");
    // With dir itself renamed away, .old is the only candidate; once it lacks a file, no profile
    // may be offered.
    fs::remove(dir + ".old/sendump");
    EXPECT_FALSE(usable_voice_profile(dir));
}

}  // namespace
}  // namespace mavu::platform::listening
