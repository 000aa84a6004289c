/*
 * Makes test speech by running synthesizer programs and reading back the WAV files they write,
 * then alters the samples with room effects. spoken_phrase builds the engine's command line, runs
 * it to its end and takes the file in as 16 kHz mono. add_reverb makes the same round trip through
 * sox, while mix_in and add_noise work in memory and scale by the level of the loud parts. Scratch
 * files are named by purpose and process id, so calls within one process that share a folder must
 * follow one another. Failures of the programs are thrown as std::runtime_error.
 */
#include "spoken_corpus.h"

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

extern char** environ;

namespace mavu::test {

namespace {

// Runs the program; its standard output goes to `output` when one is given.
void run_program(const std::vector<std::string>& argv, const std::string& output = {}) {
    // The pointers borrow the strings of argv, which stays alive until the child has been waited
    // for. The list must end with a null pointer, and the const_cast is there only because
    // posix_spawnp takes char* entries.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    pid_t pid = -1;
    // posix_spawnp looks the program up along PATH and returns an error number instead of setting
    // errno. Once it succeeds the child has to be reaped, which the waitpid below does.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error(argv[0] + " cannot be started");
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status, so WIFEXITED is tested first. The last
    // argument in the message is the spoken text for flite and espeak-ng, but the WAV path for
    // text2wave.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed on: " + argv.back());
}

// Reads and removes the file. A missing file is an error: festival's text2wave exits with 0
// when its voice is unknown and writes nothing.
std::vector<std::int16_t> take_wav(const std::string& path, const std::string& engine) {
    // libsndfile wants the info cleared before opening a file for reading, and fills it in from
    // the header.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error(engine + " wrote no audio to " + path);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_read_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    ::unlink(path.c_str());
    // The file is already closed and removed here, so this error leaves no scratch file behind.
    if (info.channels != 1) throw std::runtime_error(engine + " wrote more than one channel");
    return resample(samples, static_cast<unsigned>(info.samplerate), 16000);
}

void write_wav(const std::string& path, const std::vector<std::int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path);
    sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
}

// The process id keeps test programs that run side by side in one folder from overwriting each
// other's files.
std::string scratch_file(const std::string& dir, const std::string& name) {
    return dir + "/" + name + "-" + std::to_string(::getpid());
}

// flite speaks an unknown voice's text in its default voice and succeeds: the voice is looked
// up in its own list first.
void check_flite_voice(const std::string& name, const std::string& scratch_dir) {
    const std::string listing = scratch_file(scratch_dir, "flite-voices") + ".txt";
    run_program({"flite", "-lv"}, listing);
    std::ifstream in(listing);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(listing.c_str());
    // Comparing whole words keeps a name that is only part of a listed one from matching: "kal" is
    // not found in "kal16".
    std::istringstream words(text);
    for (std::string w; words >> w;)
        if (w == name) return;
    throw std::runtime_error("flite has no voice " + name + ": " + text);
}

// The engine's program and its arguments; festival reads the text from `text_file`.
std::vector<std::string> synthesis_command(const std::string& text, const Voice& voice,
                                           const std::string& wav, const std::string& text_file) {
    // A stretch above 1 lengthens the speech: 350 words a minute give 0.5, half the duration, and
    // 100 give 1.75. The speed must not be 0.
    const std::string stretch = std::to_string(175.0 / voice.words_per_minute);
    switch (voice.engine) {
        case Engine::Flite:
            return {"flite", "-voice", voice.name, "--setf", "duration_stretch=" + stretch,
                    "-o",    wav,      "-t",       text};
        case Engine::Festival: {
            // The stream is a temporary that closes at the end of this statement, so the text is
            // on disk before text2wave is started.
            std::ofstream(text_file) << text << "\n";
            // HTS voices keep their own pace whatever the stretch.
            return {"text2wave",
                    "-eval",
                    "(begin (voice_" + voice.name + ") (Parameter.set 'Duration_Stretch " +
                        stretch + "))",
                    text_file,
                    "-o",
                    wav};
        }
        case Engine::EspeakNg:
            break;
    }
    return {"espeak-ng", "-v", voice.name, "-s", std::to_string(voice.words_per_minute),
            "-w",        wav,  text};
}

// Root mean square of only those samples whose magnitude exceeds 300, so that pauses do not pull
// the level down. For 0, 1000, -1000 and 100 the result is 1000, where a mean over all four would
// give about 709. Returns 0 when nothing is that loud, which callers must check before dividing.
double loud_level(const std::vector<std::int16_t>& samples) {
    double sum = 0.0;
    std::size_t voiced = 0;
    for (const auto s : samples)
        if (std::abs(s) > 300) {
            sum += static_cast<double>(s) * s;
            ++voiced;
        }
    return voiced == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(voiced));
}

}  // namespace

std::string voice_label(const Voice& voice) {
    // Indexed by the enum's value, so the order must follow Engine: EspeakNg, Flite, Festival.
    const char* engines[] = {"espeak-ng", "flite", "festival"};
    return std::string(engines[static_cast<int>(voice.engine)]) + " " + voice.name;
}

std::vector<std::int16_t> spoken_phrase(const std::string& text, const Voice& voice,
                                        const std::string& scratch_dir) {
    const std::string wav = scratch_file(scratch_dir, "phrase") + ".wav";
    const std::string text_file = scratch_file(scratch_dir, "phrase") + ".txt";
    ::unlink(wav.c_str());
    if (voice.engine == Engine::Flite) check_flite_voice(voice.name, scratch_dir);
    const auto argv = synthesis_command(text, voice, wav, text_file);
    run_program(argv);
    ::unlink(text_file.c_str());
    return take_wav(wav, argv[0]);
}

void add_reverb(std::vector<std::int16_t>& samples, const std::string& scratch_dir) {
    const std::string dry = scratch_file(scratch_dir, "dry") + ".wav";
    const std::string wet = scratch_file(scratch_dir, "wet") + ".wav";
    write_wav(dry, samples);
    ::unlink(wet.c_str());
    // Reverberance 50 %, high-frequency damping 50 %, a room of 70 % of sox's largest,
    // pre-delay 10 ms: a living room rather than a hall.
    // -G: sox lowers the level where the reverberation would clip.
    run_program({"sox", "-G", dry, wet, "reverb", "50", "50", "70", "100", "10"});
    ::unlink(dry.c_str());
    auto out = take_wav(wet, "sox");
    // Reverberation can change the length; the tail is cut or silence added so that positions in
    // the phrase still hold for the caller.
    out.resize(samples.size(), 0);
    samples = std::move(out);
}

void mix_in(std::vector<std::int16_t>& samples, const std::vector<std::int16_t>& other,
            double db_below) {
    const double own = loud_level(samples), theirs = loud_level(other);
    // Besides avoiding a division by zero, this covers an empty other, whose level is 0 and whose
    // size could not be used for the modulo below.
    if (own == 0.0 || theirs == 0.0) return;
    // With levels of 2000 and 1000 and db_below 20 the gain is 2000 / 1000 / 10 = 0.2, which
    // brings the other voice to 200, a tenth of the phrase. The sum is clamped below because a
    // value outside 16 bits would not survive the cast.
    const double gain = own / theirs / std::pow(10.0, db_below / 20.0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(
            std::clamp(samples[i] + gain * other[i % other.size()], -32768.0, 32767.0));
}

void add_noise(std::vector<std::int16_t>& samples, double snr_db, unsigned seed) {
    const double level = loud_level(samples);
    if (level == 0.0) return;
    // The noise has mean 0, so its standard deviation is its level: a phrase at 3000 with 20 dB
    // gets 300. The fixed seed makes a repeated run add the same noise.
    const double noise = level / std::pow(10.0, snr_db / 20.0);
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, noise);
    for (auto& s : samples)
        s = static_cast<std::int16_t>(std::clamp(s + gauss(rng), -32768.0, 32767.0));
}

}  // namespace mavu::test
