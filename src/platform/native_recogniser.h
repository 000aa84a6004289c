#pragma once
// The microphone's recognisers as the backend of the system the program is built for makes
// them: its own microphone under the shared recognisers of platform/listening. Each system's
// backend folder implements these functions beside make_native_platform; the shell names no
// microphone or decoder of its own.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/microphone.h"
#include "platform/recogniser.h"
#include "platform/voice_training.h"

namespace mavu::platform {

/// What this build was made without ("this build has no microphone (PulseAudio)").
class NotInThisBuild : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class RecogniserKind {
    Offline,  ///< the decoder on this machine, biased toward the commands
    Online,   ///< a transcription service
};

struct NativeRecogniserOptions {
    /// The texts the offline recogniser's command model is built from (the rules' texts).
    std::vector<std::string> command_texts;
    /// Told a line before the offline recogniser builds its command model, which takes a few
    /// seconds; may be empty.
    std::function<void(const std::string& line)> building;
    /// The online recogniser's transcription service (OpenAI's interface): where it is, the
    /// model it is asked for and its key (never logged).
    std::string transcription_host;
    std::string transcription_model;
    std::string transcription_key;
    /// Whether the offline recogniser loads the user's voice profile when there is one.
    bool voice_profile = true;
};

/// The recogniser of that kind on the system's default microphone, opened once to see that it
/// can be. Throws NotInThisBuild when the build lacks the microphone or the decoder, OsError
/// when the microphone cannot be opened, std::runtime_error naming a missing model.
std::unique_ptr<Recogniser> make_native_recogniser(RecogniserKind kind,
                                                   const NativeRecogniserOptions& options);

/// Builds the offline recogniser's command model from the texts into its folder, whether or
/// not it is current, and returns the folder. Throws NotInThisBuild without an offline
/// recogniser, std::runtime_error when the model cannot be built.
std::string build_native_command_model(const std::vector<std::string>& texts);

/// The system's default microphone, as the recognisers listen to it. Throws NotInThisBuild
/// when the build has none.
std::unique_ptr<Microphone> make_native_microphone();

/// Trains the offline recogniser on the recordings and saves the result as the user's voice
/// profile, used by offline recognisers from their next phrase on; returns the profile's folder.
/// Throws NotInThisBuild when the build cannot train, std::runtime_error saying why no profile was
/// written (the previous one stays).
std::string train_native_voice(const std::vector<VoiceRecording>& recordings,
                               const TrainingProgress& progress);

/// The same from the recordings of the prompts in a folder, under the prompts' file names (any
/// sample rate, mono or stereo); every file that cannot be used is named in the error.
std::string train_native_voice_from_folder(const std::string& folder,
                                           const TrainingProgress& progress);

}  // namespace mavu::platform
