// Offline recognition of spoken commands: a corpus spoken by synthesized voices (espeak-ng,
// flite, festival), each clean, with white noise at 20 dB and in a "room" (reverberation and
// another voice 10 dB under the phrase), decoded by (a) pocketsphinx's general English model
// alone and (b) the model biased toward the rule texts. Prints, per voice and condition, the
// share of exact transcripts, the share of utterances whose recognised text has the same whole
// effect in the real rule lists on the simulated platform as the reference (replies, keys, typed
// text, addresses, launches, the timers and alarms that go off later and the state left
// behind), word accuracy and real-time factor on one core; then resident memory. (c), trained:
// the biased model over a voice profile trained on each voice's own reading of the training
// prompts (mavu --train-voice), measured on that voice.
//
// recognition_bench [SCRATCH_DIR [CONDITIONS [FLOOR_DB]]]: the command model is built into
// SCRATCH_DIR/model; CONDITIONS limits the run to the first so many voice conditions; FLOOR_DB
// sets the decoder's noise floor (dB below the phrase, 0: none) in place of its default.
// MAVU_BENCH_VERBOSE=1 prints every transcript; MAVU_SPHINX_ARGS="-beam 1e-40 ..." passes more
// arguments to the decoder; MAVU_BENCH_COMMAND_WEIGHT=0.9 sets the command model's share;
// MAVU_BENCH_MODELS=biased,trained runs only the models it names; MAVU_BENCH_VOICES=flite keeps
// only the voices whose label ("flite kal16") holds the text; MAVU_BENCH_CLEANING=hp,ns2,agc
// cleans each phrase before decoding (platform/listening/noise_cleaning.h).

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/families.h"
#include "core/services.h"
#include "core/text.h"
#include "core/turn.h"
#include "platform/listening/command_model.h"
#include "platform/listening/recogniser_sphinx.h"
#include "platform/listening/voice_training.h"
#include "platform/sim/script.h"
#include "platform/sim/sim_platform.h"
#include "platform/voice_training.h"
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
    // Numbers and free text, where a near miss still does something, but something else.
    {"set a timer for fifteen minutes", "set a timer for 15 minutes"},
    {"Mavu set an alarm for eight forty five", "Mavu set an alarm for 8:45"},
    {"remind me in two hours to water the plants", "remind me in 2 hours to water the plants"},
    {"thirty six minus nineteen", "36 - 19"},
    {"remember the blue folder is in the kitchen drawer",
     "remember the blue folder is in the kitchen drawer"},
    {"Mavu remember the dentist is on Tuesday", "Mavu remember the dentist is on Tuesday"},
    {"write this dear Anna thank you for the flowers",
     "write this dear Anna thank you for the flowers"},
    {"Mavu say the train leaves at noon", "Mavu say the train leaves at noon"},
};

using test::Engine;

// espeak-ng's Klatt voices shape speech with a formant synthesizer that the acoustic model
// hears much like recorded speech; its own voices (sums of pure harmonics, nothing between the
// formants) sound to it like no speaker it learned from. flite's voices and festival's
// kal_diphone join recorded units of one speaker; festival's slt is a statistical (HTS) voice.
const std::vector<test::Voice> k_voices = {
    {"en-us+klatt", 170},
    {"en-us+klatt4", 150},
    {"en-us", 170},
    {"en-us+f3", 150},
    {"kal16", 175, Engine::Flite},
    {"awb", 175, Engine::Flite},
    {"slt", 175, Engine::Flite},
    {"kal_diphone", 175, Engine::Festival},
    {"cmu_us_slt_arctic_hts", 175, Engine::Festival},
};

// Who else talks in the room, and what: one voice for every phrase voice, so that their rooms
// compare, and a voice no phrase is spoken in. A Klatt voice there (espeak-ng en-gb+klatt2)
// drowned flite's phrases where flite's rms left festival's and espeak-ng's standing.
const test::Voice k_background_voice{"rms", 175, Engine::Flite};

// Nothing a rule listens for.
const char* const k_background_text =
    "the old bridge over the river was painted green before the summer fair began";

enum class Room { Clean, Noise, Reverb };
const char* const k_room_names[] = {"clean", "noise 20 dB", "room"};
constexpr Room k_rooms[] = {Room::Clean, Room::Noise, Room::Reverb};

struct Condition {
    std::size_t voice;  // into k_voices
    Room room;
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

// Everything the text does in the rule lists on the simulated platform, as one string that is
// equal for two texts only when they do the same: in wake mode when the text names the wake
// word, otherwise in a conversation. The turn's trace (replies, keys, typed text, addresses,
// launches) is not all of it: a timer of 5 minutes and one of 15 reply alike, and what is
// remembered is only heard later. So two virtual days pass in the same run, in which the timers,
// alarms and reminders it started go off into the trace at their times, and then the state it
// leaves is added: the families' fields (remembered, list, calculator, last timer amount,
// pending search), the reply "repeat" says and the mode it asks for. The utterance's own words,
// kept for "repeat what I said", are left out: they are the transcript, not its effect.
std::string rule_effect(const std::string& text) {
    std::ostringstream trace;
    // Before the bench's alarm times, so those alarms ring too.
    std::istringstream script("clock 2024-05-01 05:00:00\n");
    sim::SimPlatform sim(sim::parse_script(script), trace);
    Services services(sim.services(), Resources{}, Settings{});
    commands::Families families;
    const auto lists = commands::build_rule_lists(families);
    const bool wake = text.find("Mavu") != std::string::npos;
    std::ostringstream state;
    sim.clock().start_task("bench", [&] {
        UtteranceState utterance;
        utterance.said = normalise(text);
        Turn turn(utterance, services, wake ? Mode::Wake : Mode::Conversation);
        try {
            (wake ? lists.wake : lists.conversation).run(turn);
        } catch (const std::exception& e) {
            trace << "error " << e.what() << "\n";
        }
        services.clock().sleep(2 * 24 * 3600.0);
        state << "handled=" << turn.handled() << " openings=" << turn.openings()
              << " ends=" << turn.ends_conversation() << " repeat=" << utterance.repeat << "\n";
        for (const auto& f : commands::family_state_fields(families)) state << f << "\n";
    });
    sim.clock().run_until_finished("bench");
    return trace.str() + state.str();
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
    std::size_t words = 0, word_errors = 0, utterances = 0, exact = 0, same_actions = 0;
    double audio_seconds = 0, cpu_seconds = 0;

    void add(const Figures& o) {
        words += o.words;
        word_errors += o.word_errors;
        utterances += o.utterances;
        exact += o.exact;
        same_actions += o.same_actions;
        audio_seconds += o.audio_seconds;
        cpu_seconds += o.cpu_seconds;
    }
};

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

double percent(std::size_t part, std::size_t whole) {
    return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

void print_row(const std::string& model, const std::string& voice, const std::string& room,
               const Figures& f) {
    std::printf("%-8s %-31s %-12s %9.1f%% %11.1f%% %12.1f%% %9.3f\n", model.c_str(), voice.c_str(),
                room.c_str(), percent(f.exact, f.utterances), percent(f.same_actions, f.utterances),
                100.0 - percent(f.word_errors, f.words), f.cpu_seconds / f.audio_seconds);
}

// The voice conditions in order, voice by voice; MAVU_BENCH_VOICES keeps the voices whose label
// holds it, CONDITIONS the first so many of what is left.
std::vector<Condition> chosen_conditions(int argc, char** argv) {
    const char* only = std::getenv("MAVU_BENCH_VOICES");
    std::vector<Condition> out;
    for (std::size_t v = 0; v < k_voices.size(); ++v) {
        if (only && test::voice_label(k_voices[v]).find(only) == std::string::npos) continue;
        for (const auto room : k_rooms) out.push_back({v, room});
    }
    if (argc > 2) out.resize(std::min<std::size_t>(std::stoul(argv[2]), out.size()));
    return out;
}

struct Item {
    std::vector<std::int16_t> samples;
    std::string reference;
    std::string effect;
    std::size_t condition;
};

// Silence around the phrase, as the microphone's pre-roll and pause leave it.
std::vector<std::int16_t> padded(const std::vector<std::int16_t>& samples) {
    std::vector<std::int16_t> out(4800, 0);
    out.insert(out.end(), samples.begin(), samples.end());
    out.insert(out.end(), 11200, 0);
    return out;
}

// Each phrase is synthesized once per voice and heard in each of the voice's conditions. In the
// room the other voice talks while the phrase is said (through the pauses around it, the
// decoder wrote down its words in every utterance), and both ring into the pause.
std::vector<Item> build_corpus(const std::vector<Condition>& conditions,
                               const std::string& scratch) {
    std::vector<Item> corpus;
    std::vector<std::int16_t> background;
    unsigned seed = 1;
    for (const auto& p : k_phrases) {
        const std::string effect = rule_effect(p.written);
        std::map<std::size_t, std::vector<std::int16_t>> spoken;
        for (std::size_t c = 0; c < conditions.size(); ++c) {
            const auto& voice = k_voices[conditions[c].voice];
            auto& clean = spoken[conditions[c].voice];
            if (clean.empty()) clean = test::spoken_phrase(p.spoken, voice, scratch);
            auto samples = clean;
            if (conditions[c].room == Room::Noise) test::add_noise(samples, 20, seed++);
            if (conditions[c].room == Room::Reverb) {
                if (background.empty())
                    background =
                        test::spoken_phrase(k_background_text, k_background_voice, scratch);
                test::mix_in(samples, background, 10);
            }
            samples = padded(samples);
            if (conditions[c].room == Room::Reverb) test::add_reverb(samples, scratch);
            corpus.push_back({std::move(samples), p.written, effect, c});
        }
    }
    return corpus;
}

// A voice profile trained on the voice's reading of the training prompts, with a moment of
// silence around each as a recording has; kept in the scratch folder, one per voice.
std::string train_profile(const test::Voice& voice,
                          const platform::listening::GeneralModel& general,
                          const std::filesystem::path& scratch) {
    std::string name = test::voice_label(voice);
    std::replace(name.begin(), name.end(), ' ', '-');
    const auto dir = (scratch / "profiles" / name).string();
    std::vector<platform::VoiceRecording> recordings;
    for (const auto& prompt : platform::voice_training_prompts())
        recordings.push_back({prompt.sentence, padded(test::spoken_phrase(prompt.sentence, voice,
                                                                          scratch.string()))});
    platform::listening::train_voice_profile(recordings, general, dir, {}, {});
    return dir;
}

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

    const auto conditions = chosen_conditions(argc, argv);
    const auto corpus = build_corpus(conditions, scratch.string());
    const double floor_db =
        argc > 3 ? std::stod(argv[3]) : platform::listening::SphinxOptions().noise_floor_db;
    std::printf("%zu phrases x %zu voice conditions = %zu utterances\n", k_phrases.size(),
                conditions.size(), corpus.size());

    // The trained model is the biased one over a voice profile trained, for each voice, on
    // that voice's reading of the training prompts.
    const char* names[] = {"general", "biased", "trained"};
    constexpr int k_models = 3;
    std::vector<Figures> figures[k_models];
    for (auto& f : figures) f.resize(conditions.size());
    long decoder_mib[2] = {0, 0};
    std::vector<std::string> decoder_args;
    if (const char* extra = std::getenv("MAVU_SPHINX_ARGS")) {
        std::istringstream in(extra);
        for (std::string a; in >> a;) decoder_args.push_back(a);
    }
    const char* only = std::getenv("MAVU_BENCH_MODELS");
    const auto wanted = [&](int m) {
        return !only || std::string(only).find(names[m]) != std::string::npos;
    };
    const auto options_for = [&](int m) {
        platform::listening::SphinxOptions options(
            general, m == 0 ? std::string() : (scratch / "model").string());
        options.noise_floor_db = floor_db;
        if (const char* cleaning = std::getenv("MAVU_BENCH_CLEANING"))
            options.cleaning = platform::listening::NoiseCleaning::parse(cleaning);
        if (const char* weight = std::getenv("MAVU_BENCH_COMMAND_WEIGHT"))
            options.command_weight = std::stof(weight);
        options.decoder_args.insert(options.decoder_args.end(), decoder_args.begin(),
                                    decoder_args.end());
        return options;
    };
    // Decodes the utterances of one voice (of every voice when none is named).
    const auto measure = [&](int m, platform::listening::SphinxDecoder& decoder,
                             std::optional<std::size_t> voice) {
        for (const auto& item : corpus) {
            if (voice && conditions[item.condition].voice != *voice) continue;
            const double start = thread_cpu_seconds();
            const auto text = decoder.decode(item.samples);
            const double cpu = thread_cpu_seconds() - start;
            const auto ref = lower_words(item.reference);
            const bool same = rule_effect(text) == item.effect;
            auto& f = figures[m][item.condition];
            f.cpu_seconds += cpu;
            f.audio_seconds += static_cast<double>(item.samples.size()) / 16000.0;
            f.words += ref.size();
            f.word_errors += word_errors(ref, lower_words(text));
            ++f.utterances;
            if (lower(text) == lower(item.reference)) ++f.exact;
            if (same) ++f.same_actions;
            if (std::getenv("MAVU_BENCH_VERBOSE"))
                std::printf("  %-7s %-31s %-12s %-45s -> %s%s\n", names[m],
                            test::voice_label(k_voices[conditions[item.condition].voice]).c_str(),
                            k_room_names[static_cast<int>(conditions[item.condition].room)],
                            item.reference.c_str(), text.c_str(), same ? "" : "  [other actions]");
        }
    };
    for (int m = 0; m < 2; ++m) {
        if (!wanted(m)) continue;
        const long before = resident_kib();
        platform::listening::SphinxDecoder decoder(options_for(m));
        decoder_mib[m] = (resident_kib() - before) / 1024;
        measure(m, decoder, std::nullopt);
    }
    if (wanted(2)) {
        double training_seconds = 0;
        std::size_t trained_voices = 0;
        for (std::size_t v = 0; v < k_voices.size(); ++v) {
            if (std::none_of(conditions.begin(), conditions.end(),
                             [v](const Condition& c) { return c.voice == v; }))
                continue;
            auto options = options_for(2);
            const double start = thread_cpu_seconds();
            options.voice_profile_dir = train_profile(k_voices[v], general, scratch);
            training_seconds += thread_cpu_seconds() - start;
            ++trained_voices;
            platform::listening::SphinxDecoder decoder(options);
            measure(2, decoder, v);
        }
        std::printf(
            "training: %.1f s of this process's CPU per voice (sphinxtrain's own time "
            "not counted)\n",
            training_seconds / static_cast<double>(std::max<std::size_t>(trained_voices, 1)));
    }
    std::printf("%-8s %-31s %-12s %10s %12s %13s %9s\n", "model", "voice", "condition",
                "exact text", "same actions", "word accuracy", "RTF");
    for (int m = 0; m < k_models; ++m) {
        Figures total;
        for (std::size_t c = 0; c < conditions.size(); ++c) {
            const auto& f = figures[m][c];
            if (f.utterances == 0) continue;
            print_row(names[m], test::voice_label(k_voices[conditions[c].voice]),
                      k_room_names[static_cast<int>(conditions[c].room)], f);
            total.add(f);
        }
        if (total.utterances > 0) print_row(names[m], "all voices", "all", total);
    }
    std::printf(
        "resident memory added by loading the decoder: general %ld MiB, biased %ld MiB "
        "(after the general one was freed)\n",
        decoder_mib[0], decoder_mib[1]);
    std::printf("process resident memory at the end: %ld MiB\n", resident_kib() / 1024);
    return 0;
}
