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

std::vector<std::int16_t> resample(const std::vector<std::int16_t>& in, unsigned from,
                                   unsigned to) {
    if (from == to) return in;
    const double ratio = static_cast<double>(to) / from;
    const double cutoff = std::min(1.0, ratio) * 0.95;  // below the lower Nyquist frequency
    constexpr int k_half = 24;                          // taps on each side
    const auto out_len = static_cast<std::size_t>(static_cast<double>(in.size()) * ratio);
    std::vector<std::int16_t> out(out_len);
    for (std::size_t i = 0; i < out_len; ++i) {
        const double centre = static_cast<double>(i) / ratio;
        const auto first = static_cast<long>(std::floor(centre)) - k_half + 1;
        double sum = 0.0;
        for (long j = first; j < first + 2 * k_half; ++j) {
            if (j < 0 || j >= static_cast<long>(in.size())) continue;
            const double x = centre - static_cast<double>(j);
            const double sinc = x == 0.0 ? 1.0
                                         : std::sin(std::numbers::pi * cutoff * x) /
                                               (std::numbers::pi * cutoff * x);
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / k_half);
            sum += in[static_cast<std::size_t>(j)] * sinc * window * cutoff;
        }
        out[i] = static_cast<std::int16_t>(std::clamp(sum, -32768.0, 32767.0));
    }
    return out;
}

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
