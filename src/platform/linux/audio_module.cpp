// libmavu_audio.so: the PulseAudio and espeak-ng backends, opened by the program when it makes
// its platform or a microphone (audio_module.h). Everything else in the module is hidden.

#include "platform/linux/audio_module.h"

#include "platform/linux/microphone_pulse.h"

namespace mavu::linux_backend {
namespace {

std::unique_ptr<platform::Microphone> make_microphone() {
    return std::make_unique<PulseMicrophone>();
}

}  // namespace
}  // namespace mavu::linux_backend

extern "C" __attribute__((visibility("default"))) const mavu::linux_backend::AudioModule*
mavu_audio_v1() {
    namespace lb = mavu::linux_backend;
    static const lb::AudioModule module{&lb::make_audio_backends, &lb::make_microphone};
    return &module;
}
