#pragma once
// The audio backends of Linux desktops: espeak-ng speech and PulseAudio sessions, master volume
// and sound playback. Each reports itself unavailable (nullptr) when its daemon or library is
// missing, after writing one line to the log saying so.

#include <memory>

#include "platform/audio_sessions.h"
#include "platform/logger.h"
#include "platform/master_endpoint.h"
#include "platform/sound_player.h"
#include "platform/speech_engine.h"

namespace mavu::linux_backend {

struct AudioBackends {
    std::unique_ptr<platform::SpeechEngine> speech;
    std::unique_ptr<platform::AudioSessions> sessions;
    std::unique_ptr<platform::MasterEndpoint> endpoint;
    std::unique_ptr<platform::SoundPlayer> sound;
};

/// Connects to what is there. Members are nullptr for services that are unavailable.
AudioBackends make_audio_backends(platform::Logger& log);

}  // namespace mavu::linux_backend
