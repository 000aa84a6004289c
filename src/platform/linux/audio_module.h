#pragma once
// The audio backends as a module of the program's own (libmavu_audio.so, see own_module.h):
// PulseAudio, espeak-ng and the libraries they bring (the sound server's client library with
// libsndfile and its codecs, D-Bus, systemd, ALSA) are mapped only when the desktop program
// makes its platform or opens a microphone, never by a simulated run. The module is built with
// the program: the table's name carries its version.

#include <memory>

#include "platform/linux/audio.h"
#include "platform/microphone.h"

namespace mavu::linux_backend {

inline constexpr const char* k_audio_module = "libmavu_audio.so";
inline constexpr const char* k_audio_entry = "mavu_audio_v1";

/// What the module does: make_audio_backends (audio.h) and the PulseAudio microphone.
struct AudioModule {
    AudioBackends (*make_backends)(platform::Logger& log);
    std::unique_ptr<platform::Microphone> (*make_microphone)();
};

/// make_audio_backends through the module; when the module cannot be opened, one line in the
/// log says why and every member is nullptr.
AudioBackends open_audio_backends(platform::Logger& log);

/// The PulseAudio microphone through the module. Throws std::runtime_error naming the reason
/// when the module cannot be opened.
std::unique_ptr<platform::Microphone> open_microphone();

}  // namespace mavu::linux_backend
