#include "spoken_corpus.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

extern char** environ;

namespace mavu::test {

std::vector<std::int16_t> spoken_phrase(const std::string& text, const Voice& voice,
                                        const std::string& scratch_dir) {
    const std::string path = scratch_dir + "/phrase-" + std::to_string(::getpid()) + ".wav";
    const std::vector<std::string> argv = {
        "espeak-ng", "-v", voice.name, "-s", std::to_string(voice.words_per_minute),
        "-w",        path, text};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("espeak-ng cannot be started");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("espeak-ng failed on: " + text);
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_read_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    ::unlink(path.c_str());
    if (info.channels != 1) throw std::runtime_error("espeak-ng wrote more than one channel");
    return resample(samples, static_cast<unsigned>(info.samplerate), 16000);
}

void add_noise(std::vector<std::int16_t>& samples, double snr_db, unsigned seed) {
    double sum = 0.0;
    std::size_t voiced = 0;
    for (const auto s : samples)
        if (std::abs(s) > 300) {
            sum += static_cast<double>(s) * s;
            ++voiced;
        }
    if (voiced == 0) return;
    const double level = std::sqrt(sum / static_cast<double>(voiced));
    const double noise = level / std::pow(10.0, snr_db / 20.0);
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, noise);
    for (auto& s : samples)
        s = static_cast<std::int16_t>(std::clamp(s + gauss(rng), -32768.0, 32767.0));
}

}  // namespace mavu::test
