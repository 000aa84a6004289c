#pragma once
// `mavu --train-voice` and the tray's "Train my voice…": the offline recogniser trained on the
// user's voice, from the microphone with the prompts shown on the terminal or in the window, or
// from recordings made elsewhere.

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/microphone.h"
#include "platform/native_recogniser.h"
#include "platform/recogniser.h"

namespace mavu {

/// Prints a line per prompt: the WAV file name it is looked for under, a tab, the sentence.
void print_training_prompts(std::ostream& out);

/// Runs a training and says how it went: where the profile was saved on out and 0, or why none
/// was written on err and 1.
int report_training(const std::function<std::string()>& train, std::ostream& out,
                    std::ostream& err);

/// Makes the profile of the recordings; returns its folder (platform::train_native_voice).
using VoiceTrainer = std::function<std::string(const std::vector<platform::VoiceRecording>&,
                                               const platform::TrainingProgress&)>;

/// How many times a prompt is asked for before the training gives up on the microphone.
constexpr int k_tries_per_prompt = 4;

/// What the user is told, line by line: each prompt with how far the reading has come, why a
/// recording is asked for again, the steps of the training.
using TrainingLines = std::function<void(const std::string& line)>;

/// How a training in the window is followed and stopped.
struct TrainingControl {
    /// Told the share done (0 to 1) as the prompts are read and the model is adapted; may be
    /// empty.
    std::function<void(double share)> progress;
    /// Set from another thread to stop the training (with the microphone interrupted, so that
    /// a recording under way ends): it ends with TrainingCancelled at its next step.
    const std::atomic<bool>* cancelled = nullptr;
};

/// The user cancelled a training.
struct TrainingCancelled : std::runtime_error {
    TrainingCancelled() : std::runtime_error("the training was cancelled") {}
};

/// Shows each prompt, records it from the microphone and asks again while the recording
/// cannot be used, then trains; returns the profile's folder. Throws std::runtime_error saying
/// why no profile was written (the previous one stays), TrainingCancelled when it was
/// cancelled.
std::string read_prompts_and_train(platform::Microphone& microphone,
                                   const std::vector<platform::VoiceTrainingPrompt>& prompts,
                                   const VoiceTrainer& train, const TrainingLines& show,
                                   const TrainingControl& control = {});

/// read_prompts_and_train on the terminal. Returns 0, or 1 with the reason on err.
int train_voice_by_microphone(platform::Microphone& microphone,
                              const std::vector<platform::VoiceTrainingPrompt>& prompts,
                              const VoiceTrainer& train, std::ostream& out, std::ostream& err);

/// The assistant's listening held while the user reads the prompts: what it hears meanwhile is
/// not a command.
class ListeningHold {
  public:
    void hold(bool on) { m_held = on; }
    bool held() const { return m_held; }

  private:
    std::atomic<bool> m_held{false};
};

/// A recogniser whose phrases are dropped while the hold is on.
class HeldRecogniser final : public platform::Recogniser {
  public:
    HeldRecogniser(std::unique_ptr<platform::Recogniser> recogniser, const ListeningHold& hold)
        : m_recogniser(std::move(recogniser)), m_hold(hold) {}
    platform::Phrase listen() override;
    std::string recognise(const platform::Phrase& phrase, const std::string& language) override {
        return m_recogniser->recognise(phrase, language);
    }

  private:
    std::unique_ptr<platform::Recogniser> m_recogniser;
    const ListeningHold& m_hold;
};

/// What the tray's voice training needs of the desktop. Every member is set.
struct VoiceTrainingParts {
    /// A microphone of the training's own, opened beside the assistant's.
    std::function<std::unique_ptr<platform::Microphone>()> microphone;
    VoiceTrainer train;
    ListeningHold* hold = nullptr;
};

}  // namespace mavu
