/*
 * Builds the set of audio services for a Linux desktop, leaving a null pointer for what cannot be
 * had. The PulseAudio connection comes first, because without it nothing else is tried. After
 * that, speech and sounds can each drop out with a warning while the others stay.
 */
#include "platform/linux/audio.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/linux/audio_sessions_pulse.h"
#include "platform/linux/master_endpoint_pulse.h"
#include "platform/linux/pulse_connection.h"
#include "platform/linux/sound_player_pulse.h"
#include "platform/linux/speech_espeak.h"

namespace mavu::linux_backend {
namespace {

// Gives an empty string instead of throwing when the link cannot be read.
std::string executable_path() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::unique_ptr<platform::SpeechEngine> make_speech(platform::Logger& log) {
    try {
        return std::make_unique<EspeakSpeechEngine>();
    } catch (const std::exception& e) {
        log.warning(std::string("Speech output is unavailable: ") + e.what());
        return nullptr;
    }
}

// The variable may be unset, in which case getenv hands a null pointer to the folder search. The
// files are checked here, so a missing one is logged at start.
std::unique_ptr<platform::SoundPlayer> make_sound(platform::Logger& log) {
    const std::string dir = find_sound_dir(std::getenv("MAVU_SOUND_DIR"), executable_path());
    if (const auto missing = missing_sound(dir)) {
        log.warning("Alarm sounds are unavailable: " + *missing + " is not in " + dir);
        return nullptr;
    }
    return std::make_unique<PulseSoundPlayer>(dir);
}

}  // namespace

AudioBackends make_audio_backends(platform::Logger& log) {
    AudioBackends backends;
    // Shared, because the sessions and the master volume both keep using this one connection.
    std::shared_ptr<PulseConnection> pulse;
    try {
        pulse = PulseConnection::connect("Mavu");
    } catch (const std::exception& e) {
        // Every service here plays or steers through the same server.
        const std::string reason = std::string(" unavailable: ") + e.what();
        log.warning("Speech output is" + reason);
        log.warning("Audio sessions are" + reason);
        log.warning("Master volume is" + reason);
        log.warning("Alarm sounds are" + reason);
        // No member has been set yet, so all four are null.
        return backends;
    }
    backends.speech = make_speech(log);
    backends.sessions = std::make_unique<PulseAudioSessions>(pulse);
    backends.endpoint = std::make_unique<PulseMasterEndpoint>(pulse);
    backends.sound = make_sound(log);
    return backends;
}

}  // namespace mavu::linux_backend
