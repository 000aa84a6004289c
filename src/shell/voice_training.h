#pragma once
// `mavu --train-voice`: the offline recogniser trained on the user's voice, from the
// microphone with the prompts shown on the terminal, or from recordings made elsewhere.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/microphone.h"
#include "platform/native_recogniser.h"

namespace mavu {

/// Prints a line per prompt: the WAV file name it is looked for under, a tab, the sentence.
void print_training_prompts(std::ostream& out);

/// Trains from the recordings of the prompts in the folder. Returns 0, or 1 with the reason on
/// err (the previous profile stays).
int train_voice_from_folder(const std::string& folder, std::ostream& out, std::ostream& err);

/// Makes the profile of the recordings; returns its folder (platform::train_native_voice).
using VoiceTrainer = std::function<std::string(const std::vector<platform::VoiceRecording>&,
                                               const platform::TrainingProgress&)>;

/// How many times a prompt is asked for before the training gives up on the microphone.
constexpr int k_tries_per_prompt = 4;

/// Shows each prompt on out with how far the reading has come, records it from the
/// microphone and asks again, saying why, while the recording cannot be used; then trains.
/// Returns 0, or 1 with the reason on err (the previous profile stays).
int train_voice_by_microphone(platform::Microphone& microphone,
                              const std::vector<platform::VoiceTrainingPrompt>& prompts,
                              const VoiceTrainer& train, std::ostream& out, std::ostream& err);

}  // namespace mavu
