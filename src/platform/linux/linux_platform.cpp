#include "platform/linux/linux_platform.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "platform/clock_std.h"
#include "platform/linux/audio.h"
#ifdef MAVU_WITH_MICROPHONE
#include "platform/linux/audio_module.h"
#endif
#include "platform/linux/browser_xdg.h"
#include "platform/linux/desktop_keys.h"
#include "platform/linux/files_std.h"
#include "platform/linux/input_portal.h"
#include "platform/linux/input_xtest.h"
#include "platform/linux/notifier_dbus.h"
#include "platform/linux/power_sysfs.h"
#include "platform/linux/processes_posix.h"
#include "platform/linux/shortcuts_desktop.h"
#include "platform/linux/windows_x11.h"
#include "platform/net/online_clients.h"
#include "platform/unavailable.h"

namespace mavu::linux_backend {
namespace {

constexpr const char* k_no_audio = "the audio backend did not start (see above)";

// A real backend, or the stand-in when its display or daemon is missing.
template <typename Real, typename StandIn, typename Interface, typename... Args>
std::unique_ptr<Interface> real_or_stand_in(platform::Logger& log, const char* service,
                                            const char* consequence, Args&&... args) {
    try {
        return std::make_unique<Real>(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        log.warning(std::string(service) + ": " + e.what() + "; " + consequence);
        if constexpr (std::is_constructible_v<StandIn, std::string>)
            return std::make_unique<StandIn>(e.what());
        else
            return std::make_unique<StandIn>();
    }
}

// A Wayland session's programs reach only their own windows through XTEST (XWayland's), so
// input goes through the desktop's portal there, even when DISPLAY is set too.
bool wayland_session() {
    // An empty WAYLAND_DISPLAY counts as unset: with "" and a session type of "x11" the result is
    // false, with "" and "wayland" it is true. Both pointers are tested before use because getenv
    // returns null for an unset variable.
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (type && std::string_view(type) == "wayland");
}

}  // namespace

// Members are built in this order and destroyed in reverse, and some depend on it: brightness and
// the notifier use the clock, and processes holds a callback into the notifier, so it must stay
// declared after it.
struct LinuxPlatform::Owned {
    platform::StdClock clock;
    platform::StdRandom random;
    AudioBackends audio;
    bool real_speech = false;
    bool real_endpoint = false;
    std::unique_ptr<platform::Input> input;
    std::unique_ptr<platform::WindowSearch> windows;
    std::unique_ptr<DbusNotifier> notifier;
    XdgBrowser browser;
    PosixProcesses processes;
    SysfsBattery battery;
    SysfsBrightness brightness;
    StdFileSystem files;
    DesktopShortcutWriter shortcuts;
    std::unique_ptr<platform::UnavailableRecogniser> recogniser;
    platform::net::OnlineClients online;

    // Dereferences the log, so the options must have been checked before this runs.
    explicit Owned(const LinuxOptions& o)
        : clock(o.log),
          browser(o.log),
          processes(o.log),
          battery(o.sysfs_root),
          brightness(clock, o.sysfs_root, set_backlight_through_logind),
          shortcuts(user_launcher_folders()),
          online(service_hosts(o), *o.log) {}

    // Filled by position from five strings, so the order here has to follow the fields of
    // ServiceHosts; the compiler would not notice two swapped.
    static platform::ServiceHosts service_hosts(const LinuxOptions& o) {
        return {o.geolocation_host, o.online.translation_host, o.online.translation_api_key,
                o.online.wikipedia_host, o.speed_test_server};
    }
};

LinuxPlatform::LinuxPlatform(const LinuxOptions& o) {
    // Must come before Owned is made, whose initialisers already dereference the log.
    if (!o.log || !o.display)
        throw std::invalid_argument("the Linux platform needs a log and a display");
    auto& log = *o.log;
    m_owned = std::make_unique<Owned>(o);
    auto& w = *m_owned;

#ifdef MAVU_WITH_MICROPHONE
    w.audio = open_audio_backends(log);
#else
    w.audio = make_audio_backends(log);
#endif
    w.real_speech = w.audio.speech != nullptr;
    w.real_endpoint = w.audio.endpoint != nullptr;
    if (!w.audio.speech) w.audio.speech = std::make_unique<platform::UnavailableSpeech>(k_no_audio);
    if (!w.audio.sessions) w.audio.sessions = std::make_unique<platform::NoAudioSessions>();
    if (!w.audio.endpoint)
        w.audio.endpoint = std::make_unique<platform::UnavailableEndpoint>(k_no_audio);
    if (!w.audio.sound) w.audio.sound = std::make_unique<platform::UnavailableSound>(k_no_audio);

    const char* xdg = std::getenv("XDG_CURRENT_DESKTOP");
    const Desktop desktop = desktop_from(xdg ? xdg : "");
    if (wayland_session())
        w.input = real_or_stand_in<PortalInput, platform::UnavailableInput, platform::Input>(
            log, "keyboard and mouse", "key commands will fail", log, desktop, o.input_bus,
            &std::cerr);
    else
        w.input = real_or_stand_in<XTestInput, platform::UnavailableInput, platform::Input>(
            log, "keyboard and mouse", "key commands will fail", o.x_display);
    if (!dynamic_cast<platform::UnavailableInput*>(w.input.get())) {
        // Windows shell chords become the running desktop's own.
        log.info(std::string("keyboard: shell shortcuts for ") + desktop_name(desktop));
        // The wrapper takes over the backend just chosen, then replaces it in the same slot; the
        // table below therefore sees only the wrapper.
        w.input = std::make_unique<DesktopInput>(std::move(w.input), desktop, &log);
    }
    // Unlike input, window search uses the X display in Wayland sessions too.
    w.windows = real_or_stand_in<X11WindowSearch, platform::NoWindows, platform::WindowSearch>(
        log, "window search", "no windows will be found", o.x_display);

    // Built without a fallback, since it stays in use when no service answers; the check below
    // only adds a warning.
    w.notifier = std::make_unique<DbusNotifier>(log, w.clock, o.notification_bus);
    if (std::string why; !w.notifier->service_available(&why))
        log.warning("desktop notifications: " + why + "; notifications are logged, not shown");
    // Uses post, which returns at once, so an announcement does not hold up the process code. The
    // raw pointer stays valid because processes is destroyed before the notifier.
    w.processes.set_announcer(
        [notifier = w.notifier.get()](const std::string& title, const std::string& message,
                                      int seconds) { notifier->post(title, message, seconds); });

    if (!o.recogniser)
        w.recogniser = std::make_unique<platform::UnavailableRecogniser>(
            "no microphone recogniser is part of this build; use --console to type");

    // Also positional: each entry must stand where Platform declares its field. Replacing an owned
    // object after this point would leave a dangling pointer here.
    m_platform = platform::Platform{
        &w.clock,
        &w.random,
        o.log,
        o.display,
        o.recogniser ? o.recogniser : w.recogniser.get(),
        w.audio.speech.get(),
        w.audio.sessions.get(),
        w.audio.endpoint.get(),
        w.input.get(),
        w.notifier.get(),
        &w.browser,
        &w.processes,
        w.audio.sound.get(),
        &w.battery,
        &w.brightness,
        &w.online.geolocation(),
        &w.online.encyclopedia(),
        &w.online.translator(),
        &w.online.speed_test(),
        &w.online.http(),
        &w.files,
        &w.shortcuts,
        w.windows.get(),
    };
}

// Defined here because unique_ptr needs the complete Owned to delete it, and the header only
// declares that type.
LinuxPlatform::~LinuxPlatform() = default;

bool LinuxPlatform::has_speech() const {
    return m_owned->real_speech;
}

bool LinuxPlatform::has_master_volume() const {
    return m_owned->real_endpoint;
}

}  // namespace mavu::linux_backend
