#pragma once
// The sentences a user reads to train the offline recogniser on their voice: sentences rich in
// the sounds of English, then sentences in the style of commands. Never the phrases the
// recognition benchmark measures, so that its figures stay honest.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mavu::platform::listening {

struct TrainingPrompt {
    std::string file;      ///< the WAV file a recording of it is looked for under ("prompt-01.wav")
    std::string sentence;  ///< what is read, in words the general dictionary holds
};

const std::vector<TrainingPrompt>& training_prompts();

/// What is wrong with a recording of a prompt (16 kHz mono) for training, if anything: "it is
/// too short", "it is too quiet", "it is clipped (too loud)", "it is cut off ...".
std::optional<std::string> recording_problem(const std::vector<std::int16_t>& samples);

}  // namespace mavu::platform::listening
