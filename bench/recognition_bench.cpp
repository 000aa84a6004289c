// Offline recognition of command phrases: a corpus spoken by espeak-ng in several voices, at
// two speeds, clean and with added noise, decoded by (a) pocketsphinx's general English model
// alone and (b) the model biased toward the rule texts. Prints, side by side, word accuracy,
// command accuracy (the recognised text does in the real rule lists on the simulated platform
// exactly what the reference text does), real-time factor on one core, and resident memory.
//
// recognition_bench [SCRATCH_DIR [CONDITIONS [FLOOR_DB]]]: the command model is built into
// SCRATCH_DIR/model; CONDITIONS limits the run to the first so many voice conditions; FLOOR_DB
// sets the decoder's noise floor (dB below the phrase, 0: none) in place of its default.
// MAVU_BENCH_VERBOSE=1 prints every transcript; MAVU_SPHINX_ARGS="-beam 1e-40 ..." passes more
// arguments to the decoder; MAVU_BENCH_COMMAND_WEIGHT=0.9 sets the command model's share;
// MAVU_BENCH_MODELS=biased skips the general model.

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/families.h"
#include "core/services.h"
#include "core/text.h"
#include "core/turn.h"
#include "platform/listening/command_model.h"
#include "platform/listening/recogniser_sphinx.h"
#include "platform/sim/script.h"
#include "platform/sim/sim_platform.h"
#include "shell/command_phrases.h"
#include "spoken_corpus.h"

namespace {

using namespace mavu;

// What is said, and the text an online recogniser would return for it.
struct Phrase {
    const char* spoken;
    const char* written;
};

const std::vector<Phrase> k_phrases = {
    {"Mavu what time is it", "Mavu what time is it"},
    {"what time is it", "what time is it"},
    {"Mavu what date is it", "Mavu what date is it"},
    {"what day is it today", "what day is it today"},
    {"which year is it now", "which year is it now"},
    {"how long till New Year", "how long till New Year"},
    {"Mavu say hello there", "Mavu say hello there"},
    {"say good morning", "say good morning"},
    {"remember my keys are in my bag", "remember my keys are in my bag"},
    {"Mavu remember to buy milk", "Mavu remember to buy milk"},
    {"you remembered", "you remembered"},
    {"repeat what I said", "repeat what I said"},
    {"Mavu repeat", "Mavu repeat"},
    {"Mavu set an alarm for seven thirty", "Mavu set an alarm for 7:30"},
    {"set an alarm for six fifteen", "set an alarm for 6:15"},
    {"set a timer for five minutes", "set a timer for 5 minutes"},
    {"Mavu set a timer for ten seconds", "Mavu set a timer for 10 seconds"},
    {"remind me in twenty minutes to call home", "remind me in 20 minutes to call home"},
    {"twelve times four plus three", "12 x 4 + 3"},
    {"nine plus seven", "9 + 7"},
    {"eighty divided by four", "80 / 4"},
    {"Mavu convert ten miles to kilometers", "Mavu convert 10 miles to kilometers"},
    {"where am I", "where am I"},
    {"Mavu where am I", "Mavu where am I"},
};

struct Condition {
    test::Voice voice;
    double snr_db;  // 0: clean
};

// espeak-ng's Klatt voices shape speech with a formant synthesizer that the acoustic model
// hears much like recorded speech; its own voices (sums of pure harmonics, nothing between the
// formants) sound to it like no speaker it learned from. Both kinds are measured, apart.
const char* const k_synthesis[] = {"Klatt voices", "espeak voices"};
const std::vector<Condition> k_conditions = {
    {{"en-us+klatt", 170}, 0},   {{"en-us+klatt6", 200}, 0}, {{"en-us+klatt4", 150}, 20},
    {{"en-us+klatt3", 175}, 15}, {{"en-us", 170}, 0},        {{"en-us+m3", 200}, 0},
    {{"en-us+f3", 150}, 20},     {{"en-gb", 175}, 15},
};

int synthesis_of(const Condition& c) {
    return c.voice.name.find("klatt") != std::string::npos ? 0 : 1;
}

class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
};

std::vector<std::string> lower_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        for (auto& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(w);
    }
    return words;
}

// Word errors by edit distance.
std::size_t word_errors(const std::vector<std::string>& ref, const std::vector<std::string>& hyp) {
    std::vector<std::size_t> row(hyp.size() + 1);
    for (std::size_t j = 0; j <= hyp.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= ref.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= hyp.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (ref[i - 1] == hyp[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[hyp.size()];
}

// What the rule lists do with the text, as the simulated platform traces it: in wake mode when
// the text names the wake word, otherwise in a conversation.
std::string rule_effect(const std::string& text) {
    std::ostringstream trace;
    std::istringstream script("clock 2024-05-01 09:00:00\n");
    sim::SimPlatform sim(sim::parse_script(script), trace);
    Services services(sim.services(), Resources{}, Settings{});
    commands::Families families;
    const auto lists = commands::build_rule_lists(families);
    const bool wake = text.find("Mavu") != std::string::npos;
    sim.clock().start_task("bench", [&] {
        UtteranceState state;
        state.said = normalise(text);
        Turn turn(state, services, wake ? Mode::Wake : Mode::Conversation);
        try {
            (wake ? lists.wake : lists.conversation).run(turn);
        } catch (const std::exception& e) {
            trace << "error " << e.what() << "\n";
        }
        trace << "handled " << (turn.handled() ? 1 : 0) << "\n";
    });
    sim.clock().run_until_finished("bench");
    return trace.str();
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long resident_kib() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

struct Figures {
    std::size_t words = 0, word_errors = 0, commands = 0, commands_right = 0;
    double audio_seconds = 0, cpu_seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path scratch =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "mavu-recognition-bench";
    fs::create_directories(scratch / "model");
    const auto general = platform::listening::GeneralModel::installed();
    if (const auto missing = general.missing()) {
        std::fprintf(stderr, "recognition_bench: %s\n", missing->c_str());
        return 1;
    }
    platform::listening::build_command_model({(scratch / "model").string()}, command_phrase_texts(),
                                             general);

    // The corpus, and what each reference does in the rule lists.
    struct Item {
        std::vector<std::int16_t> samples;
        std::string reference;
        std::string effect;
        int synthesis;
    };
    std::vector<Item> corpus;
    unsigned seed = 1;
    const std::size_t conditions =
        argc > 2 ? std::min<std::size_t>(std::stoul(argv[2]), k_conditions.size())
                 : k_conditions.size();
    for (std::size_t c = 0; c < conditions; ++c) {
        const auto& condition = k_conditions[c];
        for (const auto& p : k_phrases) {
            auto samples = test::spoken_phrase(p.spoken, condition.voice, scratch.string());
            if (condition.snr_db > 0) test::add_noise(samples, condition.snr_db, seed++);
            // Silence around the phrase, as the microphone's pre-roll and pause leave it.
            std::vector<std::int16_t> padded(4800, 0);
            padded.insert(padded.end(), samples.begin(), samples.end());
            padded.insert(padded.end(), 11200, 0);
            corpus.push_back(
                {std::move(padded), p.written, rule_effect(p.written), synthesis_of(condition)});
        }
    }
    const double floor_db =
        argc > 3 ? std::stod(argv[3]) : platform::listening::SphinxOptions().noise_floor_db;
    std::printf("%zu phrases x %zu voice, speed and noise conditions = %zu utterances\n",
                k_phrases.size(), conditions, corpus.size());

    const char* names[] = {"general model", "biased model"};
    // [model][synthesis], and both kinds of synthesis together in [model][2].
    Figures figures[2][3];
    long decoder_mib[2] = {0, 0};
    std::vector<std::string> decoder_args;
    if (const char* extra = std::getenv("MAVU_SPHINX_ARGS")) {
        std::istringstream in(extra);
        for (std::string a; in >> a;) decoder_args.push_back(a);
    }
    const char* only = std::getenv("MAVU_BENCH_MODELS");
    for (int m = (only && std::string(only) == "biased") ? 1 : 0; m < 2; ++m) {
        const long before = resident_kib();
        platform::listening::SphinxOptions options(
            general, m == 0 ? std::string() : (scratch / "model").string());
        options.noise_floor_db = floor_db;
        if (const char* weight = std::getenv("MAVU_BENCH_COMMAND_WEIGHT"))
            options.command_weight = std::stof(weight);
        options.decoder_args.insert(options.decoder_args.end(), decoder_args.begin(),
                                    decoder_args.end());
        auto decoder = std::make_unique<platform::listening::SphinxDecoder>(options);
        decoder_mib[m] = (resident_kib() - before) / 1024;
        for (const auto& item : corpus) {
            const double start = thread_cpu_seconds();
            const auto text = decoder->decode(item.samples);
            const double cpu = thread_cpu_seconds() - start;
            const auto ref = lower_words(item.reference);
            const auto errors = word_errors(ref, lower_words(text));
            const bool right = rule_effect(text) == item.effect;
            for (auto* f : {&figures[m][item.synthesis], &figures[m][2]}) {
                f->cpu_seconds += cpu;
                f->audio_seconds += static_cast<double>(item.samples.size()) / 16000.0;
                f->words += ref.size();
                f->word_errors += errors;
                ++f->commands;
                if (right) ++f->commands_right;
            }
            if (std::getenv("MAVU_BENCH_VERBOSE"))
                std::printf("  %s %-45s -> %s\n", m ? "biased " : "general", item.reference.c_str(),
                            text.c_str());
        }
    }
    std::printf("%-30s %14s %17s %16s\n", "", "word accuracy", "command accuracy",
                "real-time factor");
    for (int m = 0; m < 2; ++m) {
        for (int g = 0; g < 3; ++g) {
            const auto& f = figures[m][g];
            if (f.commands == 0) continue;
            const std::string row =
                std::string(names[m]) + ", " + (g < 2 ? k_synthesis[g] : "all voices");
            std::printf(
                "%-30s %13.1f%% %16.1f%% %16.4f\n", row.c_str(),
                100.0 * (1.0 - static_cast<double>(f.word_errors) / static_cast<double>(f.words)),
                100.0 * static_cast<double>(f.commands_right) / static_cast<double>(f.commands),
                f.cpu_seconds / f.audio_seconds);
        }
    }
    std::printf(
        "resident memory added by loading the decoder: general %ld MiB, biased %ld MiB "
        "(after the general one was freed)\n",
        decoder_mib[0], decoder_mib[1]);
    std::printf("process resident memory at the end: %ld MiB\n", resident_kib() / 1024);
    return 0;
}
