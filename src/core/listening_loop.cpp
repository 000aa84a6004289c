#include "core/listening_loop.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "base/printable.h"
#include "base/secrets.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/errors.h"

namespace mavu {
namespace {

struct Greeting {
    int from_hour;
    int to_hour;
    const char* text;
};

// Both bounds are inclusive. The ranges meet without gap or overlap from hour 0 to 23, so exactly
// one entry fits; for an uncovered hour greet() would say nothing.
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
    // Compared for equality: 24 has no line, so it neither warns nor clears. At 25 on battery the
    // warning sets the latch, 21 clears it, and 20 can then warn.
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

// A sentence said on a recognition failure, and the notification that follows it. The title
// starts with the program's name on a line of its own.
struct Notice {
    const char* sentence;
    const char* toast_title;
    const char* toast_text;
};

constexpr const char* k_connection_lost = "Internet connection was lost";
constexpr const char* k_reset = "An existing connection was forcibly closed by the remote host";
constexpr const char* k_attempt = "A connection attempt failed";
constexpr const char* k_oops = "Oops, looks like there is no internet connection";
// The title's apostrophe is a typographic one, the spoken sentence's a straight one.
constexpr Notice k_no_internet{"No internet connection, I can't recognize your speech",
                               "No internet connection \nI can’t recognize your speech", "\n"};
constexpr Notice k_reset_notice{k_reset, k_reset, k_connection_lost};
constexpr Notice k_attempt_notice{k_attempt, k_attempt, k_connection_lost};
// In a conversation the loss is told in the title.
constexpr Notice k_attempt_lost{k_attempt,
                                "A connection attempt failed \nInternet connection was lost", "\n"};

// A text put in the Output label and the seconds waited after it; k_error_text stands for the
// failure's own text.
struct Shown {
    const char* text = nullptr;
    double wait = 0;
};
constexpr const char* k_error_text = "(the error's text)";

// How often the notice is given: one time in four is a pick among four.
enum Said { Never, OneInFour, Always };

// How a recognition failure is answered in one mode, in this order: the notice is said and
// notified for its seconds, the two texts are shown and waited after, and the failure counts
// towards ending the conversation.
struct FailureAnswer {
    Said said;
    const Notice* notice;
    int toast_seconds;
    Shown first;
    Shown then;
    bool counted;
};

template <class Failure>
bool is(const std::exception* e) {
    return dynamic_cast<const Failure*>(e) != nullptr;
}

struct RecognitionFailure {
    bool (*is)(const std::exception*);
    FailureAnswer wake;
    FailureAnswer conversation;
};

// The first row whose kind the failure is answers it: a reset and a time-out are operating-
// system errors too, and every failure is a std::exception. Each row answers first in wake
// mode, then in a conversation.
// clang-format off
const std::array<RecognitionFailure, 7> k_recognition_failures = {{
    //   said       notice       toast s  shown first, wait          then shown, wait    counted
    {is<platform::SpeechNotRecognised>,
        {Never,     nullptr,            0, {"Unrecognised speech", 0}, {},                 false},
        {Never,     nullptr,            0, {"I didn't catch that", 1}, {},                 true}},
    {is<platform::RequestFailed>,
        {OneInFour, &k_no_internet,     7, {k_oops, 10},               {k_error_text, 10}, false},
        {Always,    &k_no_internet,    10, {k_oops, 10},               {k_error_text, 5},  true}},
    {is<platform::ConnectionReset>,
        {Always,    &k_reset_notice,    7, {k_reset, 10},              {k_error_text, 10}, false},
        {Always,    &k_reset_notice,   10, {k_reset, 10},              {k_error_text, 5},  false}},
    {is<platform::ConnectionTimedOut>,
        {OneInFour, &k_attempt_notice,  7, {k_attempt, 10},            {k_error_text, 10}, false},
        {Always,    &k_attempt_lost,   10, {k_attempt, 10},            {k_error_text, 5},  false}},
    {is<platform::OsError>,
        {Never,     nullptr,            0, {k_error_text, 5},          {},                 false},
        {Never,     nullptr,            0, {k_error_text, 5},          {},                 false}},
    {is<std::invalid_argument>,
        {Never,     nullptr,            0, {k_error_text, 5},          {},                 false},
        {Never,     nullptr,            0, {k_error_text, 5},          {},                 false}},
    {is<std::exception>,
        {Never,     nullptr,            0, {k_error_text, 15},         {},                 false},
        {Never,     nullptr,            0, {k_error_text, 10},         {},                 false}},
}};
// clang-format on

// The audio device's numbers for the two failures answered in their own way; any error whose
// text holds one is answered so, whatever its type.
constexpr const char* k_microphone_blocked = "[Errno -9999]";
constexpr const char* k_out_of_memory = "[Errno -9992]";

// Serves as toast title, as window text and as the start of a spoken sentence, so it carries no
// closing full stop.
constexpr const char* k_privacy_help =
    "I can't hear you, you should turn microphone on in the settings";
constexpr const char* k_oom_title = "Insufficient RAM memory";
constexpr const char* k_oom_text =
    "Mavu application will be terminated as your device runs out of RAM memory. Try cleaning "
    "operating memory and restart Mavu application";

}  // namespace

// The services, both lists and the state are held by reference and must outlive the loop.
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

// The order matters: the discovery task starts before anything that blocks, and speech is
// configured before greet() and warn_missing_files() use it.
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
    // Time since the start of the clock's day, rounded down to whole hours: 17:59 gives 17 and so
    // the 12 to 17 greeting.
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
    // Set before the announcement, so a failure halfway through does not bring it back on a later
    // start.
    m_said_about_no_files = true;
    m_io.speech.mavu_say(
        "You don't have all required files, download them from Mavu support website");
    m_io.os.browser->open(m_io.settings.support_site + "/mavu/no-required-files/");
    m_io.notices.show_toast("You don't have all required files!",
                            "Download them from Mavu support website", 5);
    m_io.clock().sleep(3);
}

// Shows the prompt and the microphone as on before the wait for a phrase begins; recognise() turns
// the microphone display off again.
platform::Phrase ListeningLoop::listen(const char* prompt) {
    m_io.display().show(prompt);
    m_io.display().microphone(1);
    return m_io.os.recogniser->listen();
}

void ListeningLoop::wake_steps() {
    // Needed when an error has thrown out of a conversation: without it state_fields() would still
    // report that conversation while the wake prompt waits.
    m_conversation_openings = 0;
    for (;;) {
        const auto phrase = listen(k_wake_prompt);
        // recognise() sets the utterance only on success, so clearing it here keeps a failed
        // phrase from running the rules on the previous words. The list still runs then, on an
        // empty utterance.
        m_state.said.clear();
        m_conversation_openings = m_unrecognised = 0;
        m_state.repeat.clear();
        recognise(phrase, Mode::Wake);
        watch_battery();
        Turn turn(m_state, m_io, Mode::Wake);
        m_wake_list.run(turn);
        // Read only after the whole list has run; if a handler throws, this is skipped and no
        // conversation opens.
        m_conversation_openings = turn.openings();
        m_io.speech.restore_sessions();
        // Moved on last, so that handlers still find the utterance before this one in
        // previous_said.
        m_state.previous_said = m_state.said;
        while (m_conversation_openings >= 1) conversation_step();
    }
}

// One utterance of a conversation. Openings asked for by this turn are not read: the count taken
// in wake mode stays until end_of_utterance() clears it, so 2 openings last no longer than 1.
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
    // Must precede the test for 3, so that a handled utterance rescues the conversation. A
    // recognised but unhandled one leaves the count alone: two failures, an unhandled phrase and a
    // third failure still end it.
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
    m_io.display().microphone(0);
    try {
        // A recogniser may hand back control characters (a typed line, a service's text):
        // nothing after this point, the log and the window included, gets them.
        const std::string transcript =
            controls_as_spaces(m_io.os.recogniser->recognise(phrase, k_recognition_language));
        m_io.log().debug(transcript);
        m_state.said = normalise(transcript);
        m_io.display().said(title_case(m_state.said));
    } catch (const std::exception& e) {
        m_io.log().debug(e.what());
        answer_recognition_failure(e, mode);
    }
}

void ListeningLoop::answer_recognition_failure(const std::exception& e, Mode mode) {
    const auto row = std::find_if(k_recognition_failures.begin(), k_recognition_failures.end(),
                                  [&](const RecognitionFailure& f) { return f.is(&e); });
    const FailureAnswer& answer = mode == Mode::Wake ? row->wake : row->conversation;
    if (answer.said == Always || (answer.said == OneInFour && m_io.os.random->below(4) == 0)) {
        m_io.speech.mavu_say(answer.notice->sentence);
        m_io.notices.show_toast(std::string(k_app_title) + " \n" + answer.notice->toast_title,
                                answer.notice->toast_text, answer.toast_seconds);
    }
    for (const Shown& shown : {answer.first, answer.then}) {
        if (!shown.text) continue;
        // An error's text may quote a service's reply, and with it a key.
        m_io.display().show(shown.text == k_error_text ? secrets::masked(e.what())
                                                       : std::string(shown.text));
        if (shown.wait > 0) m_io.clock().sleep(shown.wait);
    }
    if (answer.counted) m_unrecognised += 1;
}

// Acts on the first line whose percentage equals the reading. Without a reading the latch stays as
// it was.
void ListeningLoop::watch_battery() {
    const auto state = m_io.os.battery->read();
    if (!state) return;
    for (const auto& line : k_battery_lines) {
        if (state->percent != line.percent) continue;
        if (line.kind == BatteryLine::Clear) {
            // Clearing ignores the mains state, so passing 21 while charging also makes the next
            // warning possible.
            m_battery_low = 0;
        } else if (m_battery_low == 0 &&
                   state->plugged == (line.kind == BatteryLine::WarnPlugged)) {
            m_io.speech.mavu_say(line.text);
            // Set after speaking: if mavu_say() throws, the latch stays 0 and the next utterance
            // at this percentage tries again.
            m_battery_low += 1;
        }
        return;
    }
}

void ListeningLoop::out_of_memory() {
    m_io.notices.show_toast(k_oom_title, k_oom_text, 4);
    m_io.speech.mavu_say(k_oom_text);
}

// Opens the privacy settings through the Start menu by keystrokes. They go to whatever has the
// focus, so the pauses count: the menu must be open before the typing, and the search must have
// its result before Enter.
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
    // Without this pause the loop would listen again at once, and a microphone still blocked would
    // start the same help over.
    m_io.clock().sleep(8);
}

// Called from inside catch clauses, whose sibling handlers do not catch a new exception, so a
// std::exception from the answer has to be stopped here or it would end the thread body. If the
// logging throws, the answer is skipped.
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
