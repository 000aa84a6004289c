#include "platform/linux/input_portal.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <thread>

#include "base/utf8.h"
#include "platform/linux/input_xtest.h"
#include "platform/linux/portal_bus.h"

namespace mavu::linux_backend {
namespace {

const std::string k_remote_desktop = "org.freedesktop.portal.RemoteDesktop";
constexpr std::uint32_t k_keyboard = 1, k_pointer = 2;
constexpr std::uint32_t k_released = 0, k_pressed = 1;
constexpr std::uint32_t k_vertical = 0;

// The program's key names and the key positions that stand for them.
struct NamedKey {
    std::string_view name;
    int code;
};
// The program's names first; then keys only the desktop chords of desktop_keys.h use.
constexpr std::array<NamedKey, 30> k_named_keys = {{
    {"win", KEY_LEFTMETA},
    {"ctrl", KEY_LEFTCTRL},
    {"alt", KEY_LEFTALT},
    {"shift", KEY_LEFTSHIFT},
    {"enter", KEY_ENTER},
    {"esc", KEY_ESC},
    {"tab", KEY_TAB},
    {"space", KEY_SPACE},
    {"backspace", KEY_BACKSPACE},
    {"delete", KEY_DELETE},
    {"capslock", KEY_CAPSLOCK},
    {"home", KEY_HOME},
    {"end", KEY_END},
    {"pg up", KEY_PAGEUP},
    {"pg dn", KEY_PAGEDOWN},
    {"up", KEY_UP},
    {"down", KEY_DOWN},
    {"left", KEY_LEFT},
    {"right", KEY_RIGHT},
    {"f4", KEY_F4},
    {"printscreen", KEY_SYSRQ},  // the Print key of the keyboard maps
    {"playpause", KEY_PLAYPAUSE},
    {"nexttrack", KEY_NEXTSONG},
    {"prevtrack", KEY_PREVIOUSSONG},
    {"volumemute", KEY_MUTE},
    // Plus sits on the Shift level of the main block: the keypad's plus needs no Shift, and
    // programs read it as plus in chords (ctrl + zooms in).
    {"+", KEY_KPPLUS},
    {".", KEY_DOT},
    {"f2", KEY_F2},
    {"f12", KEY_F12},
    {"insert", KEY_INSERT},
}};

// The letters in alphabetical order.
constexpr std::array<int, 26> k_letters = {
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};

// Pauses between events, as for XTEST: programs that sample the keyboard state keep up.
constexpr auto k_key_pause = std::chrono::milliseconds(4);
constexpr auto k_chord_pause = std::chrono::milliseconds(10);
constexpr auto k_wheel_pause = std::chrono::milliseconds(10);
// The portal answers CreateSession and SelectDevices itself; Start may wait for the user.
constexpr auto k_portal_answer = std::chrono::seconds(10);
constexpr auto k_user_answer = std::chrono::minutes(5);
constexpr auto k_call_waits_for_start = std::chrono::seconds(30);

// A discrete step of the portal is one notch of a real wheel on GNOME (mutter turns it into
// 120 units, what a notch gives the programs), but a tenth of one on KDE Plasma 5.27 (KWin
// turns it into 12). Which desktop serves the portal is told by the bus name of the portal's
// implementation, which the portal has started by the time a session exists; the desktop's
// name from XDG_CURRENT_DESKTOP decides only when neither name is there.
constexpr int k_steps_per_notch_gnome = 1;
constexpr int k_steps_per_notch_kde = 10;
const std::string k_kde_portal = "org.freedesktop.impl.portal.desktop.kde";
const std::string k_gnome_portal = "org.freedesktop.impl.portal.desktop.gnome";

constexpr auto k_closed_signal_wait = std::chrono::milliseconds(250);
const char* k_ended = "the desktop ended the remote control session";
const char* k_asking =
    "the desktop may ask you once to allow remote control, which key commands, typing and "
    "scrolling need";
const char* k_disables = "key commands, typing, scrolling and pointer moves are off";

// A failed request of the session's start, with the reason the user reads.
void check(const PortalAnswer& answer, const std::string& what) {
    if (answer.response == 0) return;
    if (answer.response == 1)
        throw std::runtime_error("remote control was not allowed on the desktop's dialog");
    throw std::runtime_error("the desktop ended the request to " + what);
}

}  // namespace

int evdev_code_for_key(std::string_view name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return k_letters[name[0] - 'a'];
    for (const auto& k : k_named_keys)
        if (k.name == name) return k.code;
    return -1;
}

unsigned long portal_keysym_for_character(char32_t c) {
    const unsigned long typed = keysym_for_character(c);
    if (typed == 0 || c < 0x20) return typed;
    // Keyboard maps carry the named keysyms (EuroSign, Cyrillic_zhe), which the desktop looks
    // for: a Unicode keysym would miss them even on a layout that has the character.
    return xkb_utf32_to_keysym(static_cast<std::uint32_t>(c));
}

bool on_us_layout(char32_t c) {
    return c == U'\n' || c == U'\t' || (c >= 0x20 && c < 0x7f);
}

struct PortalInput::Impl {
    enum class State { Starting, Ready, Off };

    platform::Logger& log;
    std::ostream* terminal;
    Desktop desktop;
    PortalBus bus;
    std::mutex mutex;
    std::condition_variable started;
    State state = State::Starting;
    std::string reason;  // why the input is off
    std::string session;
    std::uint32_t devices = 0;
    int steps_per_notch = k_steps_per_notch_gnome;
    std::set<char32_t> noted;  // characters already named as perhaps not typed
    std::atomic<bool> stopping{false};
    std::thread starter;

    Impl(platform::Logger& l, std::ostream* t, Desktop d, const std::string& address)
        : log(l), terminal(t), desktop(d), bus(address) {
        std::uint32_t version = 0;
        try {
            version = bus.version_of(k_remote_desktop);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(
                "the desktop offers no remote desktop portal on the session bus (" +
                std::string(e.what()) + ")");
        }
        log.info("keyboard and mouse: through the desktop's remote desktop portal (version " +
                 std::to_string(version) + "); " + k_asking);
        tell("Mavu: keyboard and mouse: " + std::string(k_asking));
        starter = std::thread([this] { start(); });
    }

    ~Impl() {
        stopping = true;
        starter.join();
        if (state == State::Ready) bus.close_session(session);
    }

    void start() {
        std::string made;  // the session, once the portal has made it
        try {
            auto answer = bus.request(k_remote_desktop, "CreateSession",
                                      {PortalOptions{{"session_handle_token", bus.next_token()}}},
                                      k_portal_answer, [this] { return stopping.load(); });
            check(answer, "create a remote desktop session");
            const auto* handle = std::get_if<std::string>(&answer.results["session_handle"]);
            if (!handle || handle->empty())
                throw std::runtime_error("the portal gave no remote desktop session");
            made = *handle;
            bus.watch_session(made);
            answer =
                bus.request(k_remote_desktop, "SelectDevices",
                            {ObjectPath{made}, PortalOptions{{"types", k_keyboard | k_pointer}}},
                            k_portal_answer, [this] { return stopping.load(); });
            check(answer, "choose the keyboard and the pointer");
            answer = bus.request(k_remote_desktop, "Start",
                                 {ObjectPath{made}, std::string(), PortalOptions{}}, k_user_answer,
                                 [this] { return stopping.load(); });
            check(answer, "start remote control");
            const auto* granted = std::get_if<std::uint32_t>(&answer.results["devices"]);
            std::lock_guard lock(mutex);
            session = made;
            devices = granted ? *granted : 0;
            steps_per_notch = wheel_scale();
            state = State::Ready;
            log.info("keyboard and mouse: the desktop allowed remote control (" + granted_text() +
                     ")");
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex);
            if (!made.empty()) bus.close_session(made);
            turn_off(e.what());
        }
        started.notify_all();
    }

    void tell(const std::string& line) {
        if (terminal) *terminal << line << std::endl;
    }

    int wheel_scale() {
        if (bus.has_owner(k_kde_portal)) return k_steps_per_notch_kde;
        if (bus.has_owner(k_gnome_portal)) return k_steps_per_notch_gnome;
        return desktop == Desktop::Kde ? k_steps_per_notch_kde : k_steps_per_notch_gnome;
    }

    std::string granted_text() const {
        if ((devices & k_keyboard) && (devices & k_pointer)) return "keyboard and pointer";
        if (devices & k_keyboard) return "keyboard only";
        if (devices & k_pointer) return "pointer only";
        return "no devices";
    }

    // Called with the mutex held; says it once.
    void turn_off(const std::string& why) {
        if (state == State::Off) return;
        state = State::Off;
        reason = why;
        if (stopping) return;
        const std::string text =
            "keyboard and mouse: " + why + "; " + k_disables + " until Mavu is started again";
        log.warning(text);
        tell("Mavu: " + text);
    }

    // Waits for the start; throws when the input is off or the device was not granted.
    std::unique_lock<std::mutex> ready(std::uint32_t device) {
        std::unique_lock lock(mutex);
        if (!started.wait_for(lock, k_call_waits_for_start,
                              [this] { return state != State::Starting; }))
            throw std::runtime_error(
                "the desktop is still waiting for you to allow remote control");
        if (state == State::Ready && bus.session_closed(session)) turn_off(k_ended);
        if (state == State::Off)
            throw std::runtime_error("keyboard and mouse input is off: " + reason);
        if (!(devices & device))
            throw std::runtime_error(std::string("the desktop did not allow the ") +
                                     (device == k_keyboard ? "keyboard" : "pointer"));
        return lock;
    }

    // Called with the mutex held. An event refused because the desktop has just closed the
    // session, its Closed signal still on the way, is that closing.
    void notify(const std::string& method, std::vector<PortalArg> args) {
        args.insert(args.begin(), {ObjectPath{session}, PortalOptions{}});
        try {
            bus.call(k_remote_desktop, method, args);
        } catch (const std::runtime_error& e) {
            if (!bus.session_closed(session, k_closed_signal_wait))
                throw std::runtime_error(std::string("the desktop refused the input: ") + e.what());
            turn_off(k_ended);
            throw std::runtime_error(std::string("keyboard and mouse input is off: ") + k_ended);
        }
    }

    void key(int code, std::uint32_t state_) {
        notify("NotifyKeyboardKeycode", {std::int32_t(code), state_});
    }

    void keysym(unsigned long sym, std::uint32_t state_) {
        notify("NotifyKeyboardKeysym", {static_cast<std::int32_t>(sym), state_});
    }

    // Characters the desktop may drop, each named once.
    void note_outside_layout(const std::u32string& chars) {
        std::string named;
        for (char32_t c : chars) {
            if (on_us_layout(c) || !noted.insert(c).second) continue;
            if (!named.empty()) named += ' ';
            utf8::encode(c, named);
        }
        if (named.empty()) return;
        log.warning(
            "typing: characters off the US keyboard layout may not have been typed (the desktop "
            "drops those its own layout lacks): " +
            named);
    }
};

PortalInput::PortalInput(platform::Logger& log, Desktop desktop, const std::string& bus_address,
                         std::ostream* terminal)
    : m_impl(std::make_unique<Impl>(log, terminal, desktop, bus_address)) {}

PortalInput::~PortalInput() = default;

void PortalInput::press(const std::string& key) {
    hotkey({key});
}

void PortalInput::hotkey(const std::vector<std::string>& keys) {
    std::vector<int> codes;
    for (const auto& name : keys) {
        const int code = evdev_code_for_key(name);
        if (code < 0) throw std::runtime_error("no key named '" + name + "'");
        codes.push_back(code);
    }
    auto lock = m_impl->ready(k_keyboard);
    for (int code : codes) {
        m_impl->key(code, k_pressed);
        std::this_thread::sleep_for(k_chord_pause);
    }
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        m_impl->key(*it, k_released);
        if (it + 1 != codes.rend()) std::this_thread::sleep_for(k_chord_pause);
    }
}

void PortalInput::type(const std::string& text) {
    std::vector<unsigned long> syms;
    std::u32string sent;
    const std::u32string chars = decode_utf8(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // A Windows line end is one line break.
        if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') continue;
        if (const unsigned long sym = portal_keysym_for_character(chars[i]); sym != 0) {
            syms.push_back(sym);
            sent += chars[i];
        }
    }
    auto lock = m_impl->ready(k_keyboard);
    m_impl->note_outside_layout(sent);
    for (unsigned long sym : syms) {
        m_impl->keysym(sym, k_pressed);
        m_impl->keysym(sym, k_released);
        std::this_thread::sleep_for(k_key_pause);
    }
}

void PortalInput::scroll(int notches) {
    auto lock = m_impl->ready(k_pointer);
    // The portal's steps count downwards, as a wheel's do on Wayland.
    const std::int32_t step = notches > 0 ? -m_impl->steps_per_notch : m_impl->steps_per_notch;
    for (int i = 0; i < std::abs(notches); ++i) {
        m_impl->notify("NotifyPointerAxisDiscrete", {k_vertical, step});
        std::this_thread::sleep_for(k_wheel_pause);
    }
}

void PortalInput::move(int dx, int dy, double seconds) {
    auto lock = m_impl->ready(k_pointer);
    glide(dx, dy, seconds, [this](int step_x, int step_y) {
        m_impl->notify("NotifyPointerMotion",
                       {static_cast<double>(step_x), static_cast<double>(step_y)});
    });
}

}  // namespace mavu::linux_backend
