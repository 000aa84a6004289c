#include "core/listening_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

#include "base/secrets.h"

#include "platform/errors.h"
#include "support/sim_fixture.h"

namespace mavu {
namespace {

// The first spoken text of a run: the greeting.
std::string first_said(const std::string& trace) {
    const auto at = trace.find("\tsay\t215\t");
    if (at == std::string::npos) return "";
    const auto start = at + 9;
    return trace.substr(start, trace.find('\n', start) - start);
}

// A loop over lists of our own, to drive the paths no built-in family takes.
class LoopFixture {
  public:
    explicit LoopFixture(const std::string& script) : fixture(script) {
        fixture.sim().state_line = [this] { return loop.state_fields(); };
    }
    std::string run() {
        auto& clock = fixture.sim().clock();
        clock.start_task("listening", [&] { loop.threading_main_process(); });
        clock.run_until_finished("listening");
        return fixture.trace();
    }
    testing::SimFixture fixture;
    RuleList wake{Mode::Wake};
    RuleList conversation{Mode::Conversation};
    UtteranceState state;
    ListeningLoop loop{fixture.services(), wake, conversation, state};
};

TEST(ListeningLoopTest, GreetingFollowsTheHour) {
    struct Case {
        const char* time;
        const char* greeting;
    };
    const Case cases[] = {
        {"00:00:00", "Good Evening.......How may I help you?"},
        {"04:59:59", "Good Evening.......How may I help you?"},
        {"05:00:00", "Good Morning Good Looking.......How may I help you?"},
        {"11:30:00", "Good Morning Good Looking.......How may I help you?"},
        {"12:00:00", "Kon'nichiwa.......How may I help you?"},
        {"17:59:59", "Kon'nichiwa.......How may I help you?"},
        {"18:00:00", "Good Afternoon.......How may I help you?"},
        {"20:59:59", "Good Afternoon.......How may I help you?"},
        {"21:00:00", "Good Evening.......How may I help you?"},
        {"23:59:59", "Good Evening.......How may I help you?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(first_said(LoopFixture(std::string("clock 2024-05-01 ") + c.time + "\n").run()),
                  c.greeting)
            << c.time;
}

TEST(ListeningLoopTest, FailingHandlerInConversationReturnsToWakeMode) {
    LoopFixture f("hear Mavu start\nhear explode\ndump\nhear explode\n");
    f.wake.add_group("W", {{rule(has("Mavu"), [](Turn& t) { t.show("started"); })}});
    f.conversation.add_group(
        "C", {{rule(has("explode"), [](Turn&) { throw std::runtime_error("it broke"); })}});
    const auto trace = f.run();
    // The error is logged, nothing is said or shown for it, and the next prompt is the wake one.
    EXPECT_NE(trace.find("\tlog\tDEBUG\tit broke\n"), std::string::npos) << trace;
    const auto after = trace.substr(trace.find("it broke"));
    EXPECT_NE(after.find("\tshow\tJust say 'Mavu' or 'Hey Mavu'\n"), std::string::npos) << trace;
    EXPECT_EQ(after.find("Say something, I'm listening..."), std::string::npos) << trace;
    // The bookkeeping did not run: previoussaid still holds the utterance before.
    EXPECT_NE(trace.find("\tstate\tw=0\tue=0\trepeat=\tprevioussaid=Mavu start\n"),
              std::string::npos)
        << trace;
}

// The outer handlers answer by the device's number in the error's text, whatever its type: a
// client that quotes "[Errno -9992]" in its own error gets the out-of-memory message too.
TEST(ListeningLoopTest, EscapedErrorsAreAnsweredByTheirText) {
    enum class Answer { OutOfMemory, PrivacyHelp, Notified, Nothing };
    struct Case {
        const char* name;
        std::function<void()> raise;
        Answer answer;
    };
    const Case cases[] = {
        {"typed out of memory",
         [] { throw platform::DeviceOutOfMemory("[Errno -9992] Insufficient memory"); },
         Answer::OutOfMemory},
        {"os error with the memory number",
         [] { throw platform::OsError("[Errno -9992] Insufficient memory while recording"); },
         Answer::OutOfMemory},
        {"other error quoting the memory number",
         [] { throw std::runtime_error("translation: [Errno -9992] out of memory"); },
         Answer::OutOfMemory},
        {"os error with the blocked number",
         [] { throw platform::OsError("[Errno -9999] Unanticipated host error: denied"); },
         Answer::PrivacyHelp},
        {"typed blocked microphone", [] { throw platform::MicrophoneBlocked("blocked"); },
         Answer::PrivacyHelp},
        {"other os error", [] { throw platform::OsError("[Errno -9996] Invalid input device"); },
         Answer::Notified},
        // Only an operating-system error gets the privacy help; another quoting its number
        // is logged only.
        {"other error quoting the blocked number",
         [] { throw std::runtime_error("geo: [Errno -9999] refused"); }, Answer::Nothing},
        {"other error", [] { throw std::runtime_error("it broke"); }, Answer::Nothing},
    };
    for (const auto& c : cases) {
        LoopFixture f("hear Mavu go\n");
        f.wake.add_group("W", {{rule(has("Mavu"), [&c](Turn&) { c.raise(); })}});
        const auto trace = f.run();
        const bool oom =
            trace.find(
                "\tnotify\tInsufficient RAM memory\tMavu application will be "
                "terminated") != std::string::npos &&
            trace.find("\tsay\t215\tMavu application will be terminated") != std::string::npos;
        const bool help = trace.find("\ttype\tmicrophone privacy settings") != std::string::npos;
        const bool notified = trace.find("\tnotify\t[Errno -9996]") != std::string::npos;
        EXPECT_EQ(oom, c.answer == Answer::OutOfMemory) << c.name << "\n" << trace;
        EXPECT_EQ(help, c.answer == Answer::PrivacyHelp) << c.name << "\n" << trace;
        EXPECT_EQ(notified, c.answer == Answer::Notified) << c.name << "\n" << trace;
    }
}

// Handlers ask for a change of mode; the loop applies it once the list has run. Each case
// hears "Mavu go", then "next" and dumps the state after each.
TEST(ListeningLoopTest, ModeChangesAreRequestsTheLoopApplies) {
    struct Case {
        const char* name;
        std::function<void(RuleList& wake, RuleList& conversation)> rules;
        const char* after_wake;  // the state line's start after "Mavu go"
        const char* after_next;  // ... and after "next"
    };
    const auto open = [](Turn& t) { t.open_conversation(); };
    const auto end = [](Turn& t) { t.end_conversation(); };
    const Case cases[] = {
        {"a handled wake-mode command opens one",
         [](RuleList& w, RuleList&) { w.add_group("W", {{rule(has("go"), [](Turn&) {})}}); },
         "w=1\tue=0", "w=1\tue=0"},
        {"a command that keeps the mode opens none",
         [](RuleList& w, RuleList&) {
             w.add_group("W", {{rule(
                                  has("go"), [](Turn&) {}, After::KeepMode)}});
         },
         "w=0\tue=0", "w=0\tue=0"},
        {"every request counts",
         [&](RuleList& w, RuleList&) {
             w.add_group("W1", {{unguarded(has("go"), open)}});
             w.add_group("W2", {{rule(has("go"), open)}});
         },
         "w=3\tue=0", "w=3\tue=0"},
        {"an end asked for in wake mode undoes nothing",
         [&](RuleList& w, RuleList&) {
             w.add_group("W1", {{unguarded(has("go"), open)}});
             w.add_group("W2", {{rule(has("go"), end, After::KeepMode)}});
         },
         "w=1\tue=0", "w=1\tue=0"},
        {"a conversation ends after the utterance that asks",
         [&](RuleList& w, RuleList& c) {
             w.add_group("W", {{rule(has("go"), [](Turn&) {})}});
             c.add_group("C", {{rule(has("next"), end)}});
         },
         "w=1\tue=0", "w=0\tue=0"},
        {"an opening asked for in a conversation changes nothing",
         [&](RuleList& w, RuleList& c) {
             w.add_group("W", {{rule(has("go"), [](Turn&) {})}});
             c.add_group("C", {{rule(has("next"), open)}});
         },
         "w=1\tue=0", "w=1\tue=0"},
    };
    for (const auto& c : cases) {
        LoopFixture f("hear Mavu go\ndump\nhear Mavu next\ndump\n");
        c.rules(f.wake, f.conversation);
        const auto trace = f.run();
        const auto first = trace.find("\tstate\t");
        ASSERT_NE(first, std::string::npos) << c.name << "\n" << trace;
        const auto second = trace.find("\tstate\t", first + 1);
        ASSERT_NE(second, std::string::npos) << c.name << "\n" << trace;
        EXPECT_EQ(trace.substr(first + 7, std::string(c.after_wake).size()), c.after_wake)
            << c.name << "\n"
            << trace;
        EXPECT_EQ(trace.substr(second + 7, std::string(c.after_next).size()), c.after_next)
            << c.name << "\n"
            << trace;
    }
}

TEST(ListeningLoopTest, HandledUtteranceResetsTheFailureCount) {
    // Two failures, a handled command, two failures: still in conversation.
    LoopFixture f(
        "hear Mavu start\nfail unrecognised a\nfail unrecognised b\nhear ping\nfail unrecognised "
        "c\n"
        "fail unrecognised d\ndump\nfail unrecognised e\ndump\n");
    f.wake.add_group("W", {{rule(has("Mavu"), [](Turn&) {})}});
    f.conversation.add_group("C", {{rule(has("ping"), [](Turn&) {})}});
    const auto trace = f.run();
    EXPECT_NE(trace.find("\tstate\tw=1\tue=2\t"), std::string::npos) << trace;
    // The third failure in a row ends the conversation.
    EXPECT_NE(trace.find("\tstate\tw=0\tue=3\t"), std::string::npos) << trace;
}

// A transcript with control characters in it (a typed line, a service's text) reaches nothing
// with them: they become spaces where the transcript comes back, before the log, the Said label
// and the rules; a tab stays, and text without them is the same utterance as always.
TEST(ListeningLoopTest, ControlCharactersInATranscriptBecomeSpaces) {
    struct Case {
        std::string heard;       // as the script writes it: \n and \t are its own escapes
        std::string logged;      // the log line's message, as the trace writes it
        std::string said_label;  // as the trace writes it
    };
    const Case cases[] = {
        {"Mavu what time is it", "Mavu what time is it", "Mavu What Time Is It"},
        {"Mavu hi\\n2024-05-01 10:00:00,000 ERROR forged",
         "Mavu hi 2024-05-01 10:00:00,000 ERROR forged",
         "Mavu Hi 2024-05-01 10:00:00,000 Error Forged"},
        {"Mavu \x1B[31mred\x1B[0m", "Mavu  [31mred [0m", "Mavu  [31Mred [0M"},
        {"Mavu a\r\x07"
         "b\x7F\xC2\x9B",
         "Mavu a  b  ", "Mavu A  B  "},
        {"Mavu tab\\there", "Mavu tab\\there", "Mavu Tab\\tHere"},
    };
    for (const auto& c : cases) {
        LoopFixture f("hear " + c.heard + "\ndump\n");
        f.wake.add_group("W", {{rule(has("Mavu"), [](Turn& t) { t.show("heard"); })}});
        const auto trace = f.run();
        EXPECT_NE(trace.find("\tlog\tDEBUG\t" + c.logged + "\n"), std::string::npos)
            << c.heard << "\n"
            << trace;
        EXPECT_NE(trace.find("\tsaid\t" + c.said_label + "\n"), std::string::npos)
            << c.heard << "\n"
            << trace;
        EXPECT_NE(trace.find("previoussaid=" + c.logged + "\n"), std::string::npos)
            << c.heard << "\n"
            << trace;
        for (const char ch : trace)
            EXPECT_FALSE(static_cast<unsigned char>(ch) == 0x1B || ch == 0x07 || ch == 0x7F)
                << c.heard;
    }
}

// The simulated recogniser, except that the phrase "boom" fails with the error raise makes.
class FailingOnBoom final : public platform::Recogniser {
  public:
    FailingOnBoom(platform::Recogniser& inner, std::function<void()> raise)
        : m_inner(inner), m_raise(std::move(raise)) {}
    platform::Phrase listen() override { return m_inner.listen(); }
    std::string recognise(const platform::Phrase& phrase, const std::string& language) override {
        if (phrase.text == "boom") m_raise();
        return m_inner.recognise(phrase, language);
    }

  private:
    platform::Recogniser& m_inner;
    std::function<void()> m_raise;
};

// An invalid argument out of the recogniser is answered as an operating-system error is, in
// both modes, and not as any other error.
TEST(ListeningLoopTest, AnInvalidArgumentIsAnsweredAsAnOsError) {
    const auto trace_of = [](const std::string& script, std::function<void()> raise) {
        LoopFixture f(script);
        f.wake.add_group("W", {{rule(has("Mavu"), [](Turn& t) { t.show("started"); })}});
        auto& os = f.fixture.services().os;
        FailingOnBoom failing(*os.recogniser, std::move(raise));
        os.recogniser = &failing;
        return f.run();
    };
    for (const std::string script : {"hear boom\ndump\n", "hear Mavu go\nhear boom\ndump\n"}) {
        const auto invalid = trace_of(script, [] { throw std::invalid_argument("bad [x]"); });
        EXPECT_EQ(invalid, trace_of(script, [] { throw platform::OsError("bad [x]"); })) << script;
        EXPECT_NE(invalid, trace_of(script, [] { throw std::runtime_error("bad [x]"); })) << script;
        EXPECT_NE(invalid.find("\tshow\tbad [x]\n"), std::string::npos) << invalid;
    }
}

// An error's text may quote a service's reply, and a service may repeat the key it was given:
// the texts shown in the window and the notifications hide every kept secret. (The log file
// masks its lines itself.)
TEST(ListeningLoopTest, ErrorTextsShownHideTheKeptSecrets) {
    secrets::keep("sk-live-1234");
    const char* failures[] = {
        "fail request transcription: HTTP 401: key sk-live-1234 is not valid\n",
        "fail reset reset while sending sk-live-1234\n",
        "fail timeout no answer for keysk-live-1234\n",
        "fail oserror [Errno 5] sk-live-1234\n",
        "fail other {\"error\": \"sk-live-1234\"}\n",
        "hear Mavu start\nfail request sk-live-1234 refused\n",
        "mic-fail [Errno -9996] device sk-live-1234\n",
    };
    for (const char* failure : failures) {
        LoopFixture f(failure);
        f.wake.add_group("W", {{rule(has("Mavu"), [](Turn&) {})}});
        const auto trace = f.run();
        EXPECT_NE(trace.find("********"), std::string::npos) << failure << trace;
        std::istringstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("\tlog\t") != std::string::npos) continue;
            EXPECT_EQ(line.find("sk-live-1234"), std::string::npos) << failure << line;
        }
    }
    secrets::forget_all();
}

}  // namespace
}  // namespace mavu
