#include "platform/win/win_platform.h"

#include <stdexcept>
#include <string>

#include "platform/clock_std.h"
#include "platform/net/online_clients.h"
#include "platform/unavailable.h"
#include "platform/win/audio_sessions_core_audio.h"
#include "platform/win/battery_win.h"
#include "platform/win/brightness_win.h"
#include "platform/win/browser_win.h"
#include "platform/win/files_win.h"
#include "platform/win/input_win.h"
#include "platform/win/master_endpoint_core_audio.h"
#include "platform/win/notifier_win.h"
#include "platform/win/processes_win.h"
#include "platform/win/shortcuts_lnk.h"
#include "platform/win/sound_player_win.h"
#include "platform/win/speech_sapi.h"
#include "platform/win/windows_win.h"

namespace mavu::platform::win {

// Holds the services that the table points to. Members are built from top to bottom and destroyed
// in reverse, so clock has to stay above brightness, which is constructed with it, and above
// notifier, which receives it later and is destroyed first.
struct WinPlatform::Owned {
    StdClock clock;
    StdRandom random;
    std::unique_ptr<SpeechEngine> speech;
    std::unique_ptr<AudioSessions> sessions;
    std::unique_ptr<MasterEndpoint> endpoint;
    bool real_speech = false;
    bool real_endpoint = false;
    WinSoundPlayer sound;
    SendInputInput input;
    std::unique_ptr<Notifier> notifier;
    ShellBrowser browser;
    WinProcesses processes;
    PowerStatusBattery battery;
    FadingBrightness brightness;
    WinFileSystem files;
    LnkShortcutWriter shortcuts;
    Win32WindowSearch windows;
    UnavailableRecogniser recogniser{
        "no microphone recogniser is part of this build; use --console to type"};
    net::OnlineClients online;

    explicit Owned(const WinOptions& o)
        : clock(o.log), brightness(clock, brightness_controls()), online(o.hosts, *o.log) {}

    // Laptop panels answer WMI; external monitors the monitor configuration API.
    static std::vector<std::unique_ptr<BrightnessControl>> brightness_controls() {
        std::vector<std::unique_ptr<BrightnessControl>> controls;
        controls.push_back(make_wmi_brightness());
        controls.push_back(make_monitor_config_brightness());
        return controls;
    }
};

WinPlatform::WinPlatform(const WinOptions& o) {
    // Must come before Owned is made, because its constructor dereferences the log.
    if (!o.log || !o.display)
        throw std::invalid_argument("the Windows platform needs a log and a display");
    m_owned = std::make_unique<Owned>(o);
    auto& w = *m_owned;
    auto& log = *o.log;
    // Speech and the audio devices: each real one, or the stand-in with the reason it is
    // missing. The audio services ask Core Audio once here so that a missing device shows now.
    try {
        // The engine's constructor already creates the voice and selects the English one, so a
        // missing voice shows here without a separate trial call.
        w.speech = std::make_unique<SapiSpeechEngine>();
        w.real_speech = true;
    } catch (const std::exception& e) {
        log.warning(std::string("speech: ") + e.what() + "; replies are shown, not spoken");
        w.speech = std::make_unique<UnavailableSpeech>(e.what());
    }
    try {
        auto sessions = std::make_unique<CoreAudioSessions>();
        // The result is dropped; the call is there to fail now if the device cannot be used. The
        // object moves into Owned after it succeeds, so a failed one is destroyed on the way to
        // the handler.
        sessions->list();
        w.sessions = std::move(sessions);
    } catch (const std::exception& e) {
        log.warning(std::string("audio sessions: ") + e.what() + "; nothing is turned down");
        w.sessions = std::make_unique<NoAudioSessions>();
    }
    try {
        auto endpoint = std::make_unique<CoreAudioMasterEndpoint>();
        endpoint->level_db();
        w.endpoint = std::move(endpoint);
        // Set last, so it stays false when creating the endpoint or reading its level throws.
        w.real_endpoint = true;
    } catch (const std::exception& e) {
        log.warning(std::string("the master volume: ") + e.what() + "; volume commands will fail");
        w.endpoint = std::make_unique<UnavailableEndpoint>(e.what());
    }
    try {
        // The log and clock are passed by the caller's and Owned's own objects, so both must exist
        // before this step.
        w.notifier = std::make_unique<BalloonNotifier>(log, w.clock);
    } catch (const std::exception& e) {
        log.warning(std::string("desktop notifications: ") + e.what() +
                    "; notifications will fail");
        w.notifier = std::make_unique<UnavailableNotifier>(e.what());
    }

    m_platform = Platform{
        &w.clock,
        &w.random,
        o.log,
        o.display,
        o.recogniser ? o.recogniser : &w.recogniser,
        w.speech.get(),
        w.sessions.get(),
        w.endpoint.get(),
        &w.input,
        w.notifier.get(),
        &w.browser,
        &w.processes,
        &w.sound,
        &w.battery,
        &w.brightness,
        &w.online.geolocation(),
        &w.online.encyclopedia(),
        &w.online.translator(),
        &w.online.speed_test(),
        &w.online.http(),
        &w.files,
        &w.shortcuts,
        &w.windows,
    };
}

// Defined here, where Owned is a complete type, as deleting it through the owning pointer
// requires.
WinPlatform::~WinPlatform() = default;

// Reports the outcome of construction; a voice that fails later does not change it.
bool WinPlatform::has_speech() const {
    return m_owned->real_speech;
}

bool WinPlatform::has_master_volume() const {
    return m_owned->real_endpoint;
}

}  // namespace mavu::platform::win
