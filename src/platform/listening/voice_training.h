#pragma once
// Training the offline recogniser on one user's voice: the general acoustic model adapted (MAP,
// by sphinxtrain's programs) to recordings of the training prompts, kept as a voice profile in
// the user's data folder and loaded by the decoder in place of the general model's Gaussians
// and mixture weights.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/listening/command_model.h"
#include "platform/native_recogniser.h"

namespace mavu::platform::listening {

/// The files of a voice profile in its folder.
struct VoiceProfileFiles {
    std::string dir;
    std::string means() const { return dir + "/means"; }
    std::string variances() const { return dir + "/variances"; }
    std::string mixture_weights() const { return dir + "/sendump"; }
    std::string transitions() const { return dir + "/transition_matrices"; }
    /// Whether every file is there.
    bool complete() const;
};

/// voice-profile in the data folder (platform::data_folder); empty when there is none.
std::string default_voice_profile_dir();

/// The profile the decoder should load from the folder: the folder's own, or the previous one
/// when replacing it was cut short; none when there is neither.
std::optional<VoiceProfileFiles> usable_voice_profile(const std::string& dir);

/// Why the profile cannot be loaded over the general model (files of other sizes, damaged or
/// missing), if it cannot: the decoder would end the process on such files.
std::optional<std::string> voice_profile_problem(const VoiceProfileFiles& profile,
                                                 const GeneralModel& general);

/// The decoder arguments that load the profile over the general model.
std::vector<std::string> voice_profile_args(const VoiceProfileFiles& profile);

using TrainingRecording = platform::VoiceRecording;

/// Where sphinxtrain's programs are, and how long each may take.
struct TrainingTools {
    /// bw and map_adapt; MAVU_SPHINXTRAIN_DIR in the environment takes its place.
    std::string sphinxtrain_dir = "/usr/lib/sphinxtrain";
    /// Writes the acoustic model's binary model definition as text, which sphinxtrain reads.
    std::string mdef_convert = "pocketsphinx_mdef_convert";
    std::chrono::milliseconds limit{std::chrono::minutes(3)};
    /// The decoder's noise floor, added to the recordings as the decoder adds it to what it
    /// hears (SphinxOptions::noise_floor_db), so that the adapted model learns the same sound.
    double noise_floor_db = 30.0;
};

/// Adapts the general model to the recordings and installs the result as the profile in
/// profile_dir, replacing the one there only once the new one is complete: a failed or
/// interrupted training leaves the previous profile as it was. progress is told each step with
/// the share done so far. Throws std::runtime_error saying which step failed.
void train_voice_profile(const std::vector<TrainingRecording>& recordings,
                         const GeneralModel& general, const std::string& profile_dir,
                         const TrainingTools& tools,
                         const std::function<void(double done, const std::string& step)>& progress);

/// Fewer recordings than this adapt the model too little to be worth a profile.
constexpr std::size_t k_fewest_recordings = 20;

/// The recordings of the training prompts in a folder, under the file names the prompts give
/// (any rate, mono or stereo). Throws std::runtime_error listing every file that cannot be
/// used and why, or saying how many are missing when fewer than k_fewest_recordings are there.
std::vector<TrainingRecording> recordings_in_folder(const std::string& folder);

}  // namespace mavu::platform::listening
