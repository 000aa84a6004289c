#pragma once
// Phrases spoken by speech synthesizers (espeak-ng, flite, festival) for the recognition tests
// and the benchmark: synthesized to a WAV file by the engine's program, read back and resampled
// to the recogniser's 16 kHz; and the rooms they are heard in (noise, reverberation, another
// voice).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/listening/resample.h"

namespace mavu::test {

enum class Engine { EspeakNg, Flite, Festival };

struct Voice {
    /// The engine's name of the voice: espeak-ng's with a variant ("en-us+f3"), flite's
    /// ("kal16", from `flite -lv`), festival's without "voice_" ("kal_diphone").
    std::string name = "en-us";
    /// espeak-ng's speed; flite and festival stretch their own pace by 175 / this.
    int words_per_minute = 175;
    Engine engine = Engine::EspeakNg;
};

/// "espeak-ng en-us+f3", "flite kal16".
std::string voice_label(const Voice& voice);

/// The phrase as 16 kHz mono samples. Throws std::runtime_error when the engine fails.
std::vector<std::int16_t> spoken_phrase(const std::string& text, const Voice& voice,
                                        const std::string& scratch_dir);

/// Adds white noise at the given signal-to-noise ratio (dB) relative to the phrase's level.
void add_noise(std::vector<std::int16_t>& samples, double snr_db, unsigned seed);

/// Reverberation of a middling room by sox; the length stays. Throws std::runtime_error when
/// sox fails.
void add_reverb(std::vector<std::int16_t>& samples, const std::string& scratch_dir);

/// Mixes `other` (repeated or cut to the length) in, its loud parts `db_below` dB under the
/// phrase's.
void mix_in(std::vector<std::int16_t>& samples, const std::vector<std::int16_t>& other,
            double db_below);

using platform::listening::resample;

}  // namespace mavu::test
