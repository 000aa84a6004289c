// libmavu_sphinx.so: the offline recogniser, its command model and voice training, opened by
// the program when first used (sphinx_module.h). Everything else in the module is hidden.

#include "platform/linux/sphinx_module.h"

#include <stdexcept>

#include "platform/listening/command_model.h"
#include "platform/listening/recogniser_sphinx.h"
#include "platform/listening/voice_training.h"

namespace mavu::linux_backend {
namespace {

// Takes ownership of the microphone and passes it on; the boolean becomes a choice between the
// default voice profile and none.
std::unique_ptr<platform::Recogniser> make_recogniser(
    std::unique_ptr<platform::Microphone> microphone, const std::vector<std::string>& command_texts,
    const std::function<void(const std::string& line)>& building, bool voice_profile) {
    return platform::listening::make_offline_recogniser(
        std::move(microphone), command_texts, building,
        voice_profile ? platform::listening::VoiceProfileChoice::Default
                      : platform::listening::VoiceProfileChoice::None);
}

std::string train_voice(const std::vector<platform::VoiceRecording>& recordings,
                        const platform::TrainingProgress& progress) {
    // Checked before any training starts, since an empty folder name means there is nowhere to
    // write the result.
    const auto dir = platform::listening::default_voice_profile_dir();
    if (dir.empty()) throw std::runtime_error("there is no home folder to keep a voice profile in");
    platform::listening::train_voice_profile(
        recordings, platform::listening::GeneralModel::installed(), dir,
        platform::listening::TrainingTools{}, [&](double done, const std::string& step) {
            // An empty progress function is skipped, as calling it would throw
            // std::bad_function_call. The cast cuts off the fraction, so 0.429 is reported as "42
            // % " and the step.
            if (progress) progress(std::to_string(static_cast<int>(done * 100)) + " % " + step);
        });
    return dir;
}

}  // namespace
}  // namespace mavu::linux_backend

// The unmangled name must stay equal to k_sphinx_entry, and default visibility exports it from a
// module whose other symbols are hidden.
extern "C" __attribute__((visibility("default"))) const mavu::linux_backend::SphinxModule*
mavu_sphinx_v1() {
    namespace lb = mavu::linux_backend;
    // Filled by position, so the order must follow SphinxModule's fields. Being static, the table
    // outlives the call and the returned pointer stays valid while the module is loaded.
    static const lb::SphinxModule module{
        &lb::make_recogniser, &mavu::platform::listening::rebuild_default_command_model,
        &lb::train_voice, &mavu::platform::listening::recordings_in_folder};
    return &module;
}
