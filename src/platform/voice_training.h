#pragma once
// What training the offline recogniser on a user's voice reads: the sentences the user reads
// aloud, sentences rich in the sounds of English and then sentences in the style of commands
// (never the phrases the recognition benchmark measures, so that its figures stay honest), and
// the checks a recording of one must pass. The training itself is the backend's
// (native_recogniser.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mavu::platform {

/// A sentence read for voice training and the WAV file its recording is looked for under.
struct VoiceTrainingPrompt {
    std::string file;      ///< "prompt-01.wav"
    std::string sentence;  ///< in words the general dictionary holds
};
const std::vector<VoiceTrainingPrompt>& voice_training_prompts();

/// A prompt read aloud: 16 kHz mono.
struct VoiceRecording {
    std::string sentence;
    std::vector<std::int16_t> samples;
};

/// What is wrong with a recording of a prompt for training, if anything: "it is too short",
/// "it is too quiet", "it is clipped (too loud)", "it is cut off (...)".
std::optional<std::string> voice_recording_problem(const std::vector<std::int16_t>& samples);

/// Told a line for each step of a training, with the share done ("30 % adapting the model").
using TrainingProgress = std::function<void(const std::string& line)>;

}  // namespace mavu::platform
