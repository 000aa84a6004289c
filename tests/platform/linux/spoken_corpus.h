#pragma once
// Phrases spoken by espeak-ng for the recognition tests and the benchmark: synthesized to a WAV
// file by the espeak-ng program, read back and resampled to the recogniser's 16 kHz.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/listening/resample.h"

namespace mavu::test {

struct Voice {
    std::string name = "en-us";  ///< espeak-ng voice, with a variant ("en-us+f3")
    int words_per_minute = 175;
};

/// The phrase as 16 kHz mono samples. Throws std::runtime_error when espeak-ng fails.
std::vector<std::int16_t> spoken_phrase(const std::string& text, const Voice& voice,
                                        const std::string& scratch_dir);

/// Adds white noise at the given signal-to-noise ratio (dB) relative to the phrase's level.
void add_noise(std::vector<std::int16_t>& samples, double snr_db, unsigned seed);

using platform::listening::resample;

}  // namespace mavu::test
