#pragma once
// The offline recogniser as a module of the program's own (libmavu_sphinx.so, see
// own_module.h): pocketsphinx, sphinxbase and their BLAS, LAPACK and Fortran libraries are
// mapped only when the offline recogniser is made, its command model built or a voice trained.
// The module is built with the program: the table's name carries its version.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/microphone.h"
#include "platform/recogniser.h"
#include "platform/voice_training.h"

namespace mavu::linux_backend {

inline constexpr const char* k_sphinx_module = "libmavu_sphinx.so";
inline constexpr const char* k_sphinx_entry = "mavu_sphinx_v1";

/// What the module does; each as platform/native_recogniser.h says of the function it serves.
struct SphinxModule {
    std::unique_ptr<platform::Recogniser> (*make_recogniser)(
        std::unique_ptr<platform::Microphone> microphone,
        const std::vector<std::string>& command_texts,
        const std::function<void(const std::string& line)>& building, bool voice_profile);
    std::string (*build_command_model)(const std::vector<std::string>& texts);
    std::string (*train_voice)(const std::vector<platform::VoiceRecording>& recordings,
                               const platform::TrainingProgress& progress);
    std::vector<platform::VoiceRecording> (*recordings_in_folder)(const std::string& folder);
};

}  // namespace mavu::linux_backend
