#include "core/listening_loop.h"

#include <array>

#include "base/printable.h"
#include "base/secrets.h"
#include "core/text.h"
#include "platform/errors.h"

namespace mavu {
namespace {

struct Greeting {
    int from_hour;
    int to_hour;
    const char* text;
};

constexpr std::array<Greeting, 5> k_greetings = {{
    {0, 4, "Good Evening.......How may I help you?"},
    {5, 11, "Good Morning Good Looking.......How may I help you?"},
    {12, 17, "Kon'nichiwa.......How may I help you?"},
    {18, 20, "Good Afternoon.......How may I help you?"},
    {21, 23, "Good Evening.......How may I help you?"},
}};

// One line of the battery watch: at exactly this percentage, either warn (once, while the latch
// is clear and the mains state matches) or clear the latch.
struct BatteryLine {
    int percent;
    enum Kind { WarnPlugged, WarnUnplugged, Clear } kind;
    const char* text;
};

// Each clearing level lies between two warning levels, so a falling charge warns once per level.
constexpr std::array<BatteryLine, 9> k_battery_lines = {{
    {100, BatteryLine::WarnPlugged, "Your PC is fully charged, unplug it ;)"},
    {99, BatteryLine::Clear, nullptr},
    {25, BatteryLine::WarnUnplugged, "Battery is low, only 25% left"},
    {21, BatteryLine::Clear, nullptr},
    {20, BatteryLine::WarnUnplugged, "Battery is low, only 20% left"},
    {18, BatteryLine::Clear, nullptr},
    {15, BatteryLine::WarnUnplugged, "Battery is very low, 15% left"},
    {13, BatteryLine::Clear, nullptr},
    {11, BatteryLine::WarnUnplugged, "Immediately plug in your PC, you have 11% left"},
}};

// The audio device's numbers for the two failures answered in their own way; any error whose
// text holds one is answered so, whatever its type.
constexpr const char* k_microphone_blocked = "[Errno -9999]";
constexpr const char* k_out_of_memory = "[Errno -9992]";

constexpr const char* k_privacy_help =
    "I can't hear you, you should turn microphone on in the settings";
constexpr const char* k_oom_title = "Insufficient RAM memory";
constexpr const char* k_oom_text =
    "Mavu application will be terminated as your device runs out of RAM memory. Try cleaning "
    "operating memory and restart Mavu application";

}  // namespace

ListeningLoop::ListeningLoop(Services& io, const RuleList& wake_list,
                             const RuleList& conversation_list, UtteranceState& state)
    : m_io(io), m_wake_list(wake_list), m_conversation_list(conversation_list), m_state(state) {}

void ListeningLoop::threading_main_process() {
    start();
    for (;;) {
        try {
            wake_steps();
        } catch (const platform::OsError& e) {
            const std::string text = e.what();
            if (dynamic_cast<const platform::MicrophoneBlocked*>(&e) ||
                text.find(k_microphone_blocked) != std::string::npos)
                report(text, [this] { help_with_blocked_microphone(); });
            else if (dynamic_cast<const platform::DeviceOutOfMemory*>(&e) ||
                     text.find(k_out_of_memory) != std::string::npos)
                report(text, [this] { out_of_memory(); });
            else
                report(text, [this, shown = secrets::masked(text)] {
                    m_io.notices.show_toast(shown, "\n", 10);
                    m_io.display().show(shown);
                });
        } catch (const std::exception& e) {
            // Whichever layer raised it, the device's out-of-memory number gets its message.
            const std::string text = e.what();
            if (text.find(k_out_of_memory) != std::string::npos)
                report(text, [this] { out_of_memory(); });
            else
                report(text, [] {});
        }
    }
}

void ListeningLoop::start() {
    if (m_start_discovery) m_start_discovery();
    m_state.previous_said = k_no_previous_utterance;
    m_io.speech.configure();
    greet();
    warn_missing_files();
}

void ListeningLoop::greet() {
    const auto now = m_io.clock().now();
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const int hour = static_cast<int>(std::chrono::floor<std::chrono::hours>(now - day).count());
    for (const auto& g : k_greetings) {
        if (hour >= g.from_hour && hour <= g.to_hour) {
            m_io.speech.mavu_say(g.text);
            return;
        }
    }
}

void ListeningLoop::warn_missing_files() {
    if (m_io.resources.has_required() || m_said_about_no_files) return;
    m_said_about_no_files = true;
    m_io.speech.mavu_say(
        "You don't have all required files, download them from Mavu support website");
    m_io.os.browser->open(m_io.settings.support_site + "/mavu/no-required-files/");
    m_io.notices.show_toast("You don't have all required files!",
                            "Download them from Mavu support website", 5);
    m_io.clock().sleep(3);
}

platform::Phrase ListeningLoop::listen(const char* prompt) {
    m_io.display().show(prompt);
    m_io.display().microphone(1);
    return m_io.os.recogniser->listen();
}

void ListeningLoop::wake_steps() {
    m_conversation_openings = 0;
    for (;;) {
        const auto phrase = listen(k_wake_prompt);
        m_state.said.clear();
        m_conversation_openings = m_unrecognised = 0;
        m_state.repeat.clear();
        recognise(phrase, Mode::Wake);
        watch_battery();
        Turn turn(m_state, m_io, Mode::Wake);
        m_wake_list.run(turn);
        m_conversation_openings = turn.openings();
        m_io.speech.restore_sessions();
        m_state.previous_said = m_state.said;
        while (m_conversation_openings >= 1) conversation_step();
    }
}

void ListeningLoop::conversation_step() {
    const auto phrase = listen(k_conversation_prompt);
    m_state.said.clear();
    recognise(phrase, Mode::Conversation);
    watch_battery();
    Turn turn(m_state, m_io, Mode::Conversation);
    m_conversation_list.run(turn);
    end_of_utterance(turn);
}

void ListeningLoop::end_of_utterance(const Turn& turn) {
    if (turn.ends_conversation()) m_conversation_openings = 0;
    if (turn.handled()) m_unrecognised = 0;
    if (m_unrecognised >= 3) m_conversation_openings = 0;
    m_io.speech.restore_sessions();
    m_state.previous_said = m_state.said;
}

std::vector<std::string> ListeningLoop::state_fields() const {
    return {"w=" + std::to_string(m_conversation_openings), "ue=" + std::to_string(m_unrecognised),
            "repeat=" + m_state.repeat, "previoussaid=" + m_state.previous_said};
}

void ListeningLoop::recognise(const platform::Phrase& phrase, Mode mode) {
    auto& display = m_io.display();
    auto& clock = m_io.clock();
    const bool wake = mode == Mode::Wake;
    // A quarter of the wake-mode failures are also spoken; in a conversation all of them are.
    const auto speak_this_time = [&] { return !wake || m_io.os.random->below(4) == 0; };
    // An error's text may quote a service's reply, and with it a key.
    const auto shown = [](const std::exception& e) { return secrets::masked(e.what()); };
    const auto tail = [&](const std::exception& e) {
        clock.sleep(10);
        display.show(shown(e));
        clock.sleep(wake ? 10 : 5);
    };
    display.microphone(0);
    try {
        // A recogniser may hand back control characters (a typed line, a service's text):
        // nothing after this point, the log and the window included, gets them.
        const std::string transcript =
            controls_as_spaces(m_io.os.recogniser->recognise(phrase, k_recognition_language));
        m_io.log().debug(transcript);
        m_state.said = normalise(transcript);
        display.said(title_case(m_state.said));
    } catch (const platform::SpeechNotRecognised& e) {
        m_io.log().debug(e.what());
        if (wake) {
            display.show("Unrecognised speech");
        } else {
            display.show("I didn't catch that");
            clock.sleep(1);
            m_unrecognised += 1;
        }
    } catch (const platform::RequestFailed& e) {
        m_io.log().debug(e.what());
        if (speak_this_time()) {
            m_io.speech.mavu_say("No internet connection, I can't recognize your speech");
            m_io.notices.show_toast(std::string(k_app_title) +
                                        " \nNo internet connection \nI can’t recognize your speech",
                                    "\n", wake ? 7 : 10);
        }
        display.show("Oops, looks like there is no internet connection");
        tail(e);
        if (!wake) m_unrecognised += 1;
    } catch (const platform::ConnectionReset& e) {
        m_io.log().debug(e.what());
        const std::string text = "An existing connection was forcibly closed by the remote host";
        m_io.speech.mavu_say(text);
        m_io.notices.show_toast(std::string(k_app_title) + " \n" + text,
                                "Internet connection was lost", wake ? 7 : 10);
        display.show(text);
        tail(e);
    } catch (const platform::ConnectionTimedOut& e) {
        m_io.log().debug(e.what());
        const std::string text = "A connection attempt failed";
        if (speak_this_time()) {
            m_io.speech.mavu_say(text);
            if (wake)
                m_io.notices.show_toast(std::string(k_app_title) + " \n" + text,
                                        "Internet connection was lost", 7);
            else
                m_io.notices.show_toast(
                    std::string(k_app_title) + " \n" + text + " \nInternet connection was lost",
                    "\n", 10);
        }
        display.show(text);
        tail(e);
    } catch (const platform::OsError& e) {
        m_io.log().debug(e.what());
        display.show(shown(e));
        clock.sleep(5);
    } catch (const std::invalid_argument& e) {
        m_io.log().debug(e.what());
        display.show(shown(e));
        clock.sleep(5);
    } catch (const std::exception& e) {
        m_io.log().debug(e.what());
        display.show(shown(e));
        clock.sleep(wake ? 15 : 10);
    }
}

void ListeningLoop::watch_battery() {
    const auto state = m_io.os.battery->read();
    if (!state) return;
    for (const auto& line : k_battery_lines) {
        if (state->percent != line.percent) continue;
        if (line.kind == BatteryLine::Clear) {
            m_battery_low = 0;
        } else if (m_battery_low == 0 &&
                   state->plugged == (line.kind == BatteryLine::WarnPlugged)) {
            m_io.speech.mavu_say(line.text);
            m_battery_low += 1;
        }
        return;
    }
}

void ListeningLoop::out_of_memory() {
    m_io.notices.show_toast(k_oom_title, k_oom_text, 4);
    m_io.speech.mavu_say(k_oom_text);
}

void ListeningLoop::help_with_blocked_microphone() {
    m_io.notices.show_toast(k_privacy_help, "\n", 4);
    m_io.display().show(k_privacy_help);
    m_io.speech.mavu_say(std::string(k_privacy_help) + ", and I will help you with that");
    m_io.keys.press("win");
    m_io.clock().sleep(0.5);
    m_io.speech.mavu_write("microphone privacy settings");
    m_io.clock().sleep(0.6);
    m_io.keys.press("enter");
    m_io.keys.press("enter");
    m_io.clock().sleep(8);
}

void ListeningLoop::report(const std::string& text, const std::function<void()>& answer) {
    try {
        m_io.log().debug(text);
        answer();
    } catch (const std::exception& e) {
        // The report itself failed (no display, no input): keep listening all the same.
        m_io.log().debug(e.what());
    }
}

}  // namespace mavu
