// Built when the PulseAudio and espeak-ng backends are not compiled in.

#include "platform/linux/audio.h"

namespace mavu::linux_backend {

AudioBackends make_audio_backends(platform::Logger& log) {
    log.warning(
        "audio: this build has no speech or sound backends (MAVU_WITH_PULSEAUDIO is OFF); "
        "speech, application volumes, master volume and sounds are unavailable");
    return {};
}

}  // namespace mavu::linux_backend
