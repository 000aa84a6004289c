// Input through the RemoteDesktop portal, against a stand-in portal on a private D-Bus session:
// what the desktop is sent for each kind of input, and what the user is told when the desktop
// refuses, ends or never offers the session.

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/linux/input_portal.h"
#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

using testing::Child;
using testing::DbusSession;
using testing::RecordingLog;
using Lines = std::vector<std::string>;

// Two tests compare the terminal output as a whole and add the "Mavu: keyboard and mouse: " prefix
// and the line break themselves, so a change of this wording in the program must be made here too.
const std::string k_asking =
    "the desktop may ask you once to allow remote control, which key commands, typing and "
    "scrolling need";

std::string line(const std::string& what, long a, long b) {
    return what + "\t" + std::to_string(a) + "\t" + std::to_string(b);
}

class PortalInputTest : public ::testing::Test {
  protected:
    // The stand-in in the given mode, then the input, once the session's start is seen.
    void start(const std::string& mode, const std::string& implementation = "",
               Desktop desktop = Desktop::Gnome) {
        std::vector<std::string> argv = {MAVU_REMOTE_DESKTOP_PORTAL, mode};
        if (!implementation.empty()) argv.push_back(implementation);
        m_portal = std::make_unique<Child>(
            argv, testing::Environment{{"DBUS_SESSION_BUS_ADDRESS", m_bus.address()}});
        ASSERT_EQ(m_portal->read_line(10.0), "ready");
        // Some tests call start() once per case and compare the whole text, so what an earlier
        // case printed must go.
        m_terminal.str("");
        m_input = std::make_unique<PortalInput>(m_log, desktop, m_bus.address(), &m_terminal);
        // Taking these lines here leaves only the input's own calls for sent(). Modes in which the
        // session fails get this far too: the failure shows at the first use of the input, not in
        // its constructor.
        ASSERT_EQ(m_portal->read_until("start", 10.0), (Lines{"create", "select\t3", "start"}));
    }

    // What the portal was sent until now (it answers each call before the next is made).
    Lines sent() { return m_portal->read_until("", 0.3); }

    // Members are destroyed from the last to the first, so the input goes while the portal, the
    // terminal, the log and the bus it works with still exist.
    DbusSession m_bus;
    RecordingLog m_log;
    std::ostringstream m_terminal;
    std::unique_ptr<Child> m_portal;
    std::unique_ptr<PortalInput> m_input;
};

TEST_F(PortalInputTest, ChordsGoAsKeyCodesPressedInOrderAndReleasedInReverse) {
    start("allow");
    m_input->hotkey({"ctrl", "c"});
    EXPECT_EQ(m_terminal.str(), "Mavu: keyboard and mouse: " + k_asking + "\n");
    m_input->press("pg dn");
    m_input->hotkey({"win", "ctrl", "+"});
    // Nothing was read between the calls, so this is all three in order. "+" goes as the keypad's
    // plus, which needs no Shift.
    EXPECT_EQ(sent(), (Lines{line("keycode", KEY_LEFTCTRL, 1), line("keycode", KEY_C, 1),
                             line("keycode", KEY_C, 0), line("keycode", KEY_LEFTCTRL, 0),
                             line("keycode", KEY_PAGEDOWN, 1), line("keycode", KEY_PAGEDOWN, 0),
                             line("keycode", KEY_LEFTMETA, 1), line("keycode", KEY_LEFTCTRL, 1),
                             line("keycode", KEY_KPPLUS, 1), line("keycode", KEY_KPPLUS, 0),
                             line("keycode", KEY_LEFTCTRL, 0), line("keycode", KEY_LEFTMETA, 0)}));
    EXPECT_THROW(m_input->hotkey({"ctrl", "hyper"}), std::runtime_error);
    // Every name is looked up before the first key goes down; otherwise Ctrl would be pressed here
    // and never released.
    EXPECT_EQ(sent(), Lines{});  // nothing of a chord with an unknown key
    EXPECT_TRUE(m_log.warnings.empty());
}

TEST_F(PortalInputTest, TextGoesAsKeysymsAndCharactersOffTheLayoutAreNamedOnce) {
    start("allow");
    m_input->type("aB 1\r\n\t\xc3\xa9\xd0\x96\x01");
    Lines expected;
    // Ж is Cyrillic_ZHE, as keyboard maps have it.
    for (long sym : {0x61L, 0x42L, 0x20L, 0x31L, 0xff0dL, 0xff09L, 0xe9L, 0x6f6L})
        for (long state : {1L, 0L}) expected.push_back(line("keysym", sym, state));
    // Eight characters give sixteen lines: "\r\n" is one Return, the control character \x01 sends
    // nothing, and "B" is its own keysym with no Shift around it.
    EXPECT_EQ(sent(), expected);
    m_input->type("\xc3\xa9t\xc3\xa9\xe2\x82\xac");
    const std::string note =
        "typing: characters off the US keyboard layout may not have been typed (the desktop "
        "drops those its own layout lacks): ";
    // One warning per call of type(), listing only characters not named before: the second text
    // has é twice more, but just € is new.
    EXPECT_EQ(m_log.warnings, (Lines{note + "\xc3\xa9 \xd0\x96", note + "\xe2\x82\xac"}));
}

TEST_F(PortalInputTest, TheWheelMovesOneNotchOfTheDesktopPerNotch) {
    struct Case {
        std::string implementation;
        Desktop desktop;
        long steps;  // per notch down
    };
    // The second case has a GNOME desktop with the "kde" implementation and still expects 10
    // steps, so the portal's implementation counts before the desktop; the third shows that the
    // desktop alone is enough.
    for (const Case& c : {Case{"", Desktop::Gnome, 1}, Case{"kde", Desktop::Gnome, 10},
                          Case{"", Desktop::Kde, 10}}) {
        start("allow", c.implementation, c.desktop);
        m_input->scroll(-2);
        m_input->scroll(1);
        // Two notches down are two calls, not one of double size, and up is the negative
        // direction.
        EXPECT_EQ(sent(), (Lines{line("axis", 0, c.steps), line("axis", 0, c.steps),
                                 line("axis", 0, -c.steps)}))
            << c.implementation << " " << desktop_name(c.desktop);
        m_input.reset();
        m_portal.reset();
    }
}

TEST_F(PortalInputTest, MotionIsRelativeInStepsThatAddUp) {
    start("allow");
    m_input->move(30, -12, 0.03);
    // Three steps of (10, -4) make up the (30, -12) asked for, with nothing lost to rounding.
    EXPECT_EQ(sent(),
              (Lines{line("motion", 10, -4), line("motion", 10, -4), line("motion", 10, -4)}));
}

// A portal answers a request with a signal apart from the call's reply. A client that began to
// listen only after the reply would miss an early one and wait in vain.
TEST_F(PortalInputTest, AnswersSentBeforeTheirRepliesAreHeard) {
    start("early");
    m_input->press("a");
    EXPECT_EQ(sent(), (Lines{line("keycode", KEY_A, 1), line("keycode", KEY_A, 0)}));
}

TEST_F(PortalInputTest, AClosedSignalFromAnotherClientOfTheBusIsNotThePortals) {
    start("spoof");
    ASSERT_EQ(m_portal->read_line(5.0), "spoofed");
    // Gives the signal time to reach the input; without the pause the key could go out before it
    // arrived and the test would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_input->press("a");
    EXPECT_EQ(sent(), (Lines{line("keycode", KEY_A, 1), line("keycode", KEY_A, 0)}));
    EXPECT_TRUE(m_log.warnings.empty());
}

TEST_F(PortalInputTest, TheSessionIsClosedWithTheInput) {
    start("allow");
    m_input.reset();
    EXPECT_EQ(sent(), Lines{"close"});
}

TEST_F(PortalInputTest, ADesktopThatEndsTheSessionIsReportedOnceAndTheInputStaysOff) {
    struct Case {
        std::string mode;
        std::string reason;
    };
    const Case cases[] = {
        {"refuse", "remote control was not allowed on the desktop's dialog"},
        {"end", "the desktop ended the request to start remote control"},
        {"close", "the desktop ended the remote control session"},
    };
    for (const auto& c : cases) {
        // The log lives through all cases, so each one looks only at the warnings added after this
        // count.
        const auto before = static_cast<long>(m_log.warnings.size());
        start(c.mode);
        if (c.mode == "close") {
            // Waits until the session is really closed, and takes the line so that sent() below
            // finds nothing.
            ASSERT_EQ(m_portal->read_line(5.0), "closed");
        }
        // The second round shows that the error stays the same, while the log below must still
        // hold a single warning.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                m_input->hotkey({"ctrl", "c"});
                ADD_FAILURE() << c.mode << ": the chord was taken";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "keyboard and mouse input is off: " + c.reason);
            }
            EXPECT_THROW(m_input->scroll(1), std::runtime_error);
        }
        EXPECT_EQ(Lines(m_log.warnings.begin() + before, m_log.warnings.end()),
                  Lines{"keyboard and mouse: " + c.reason +
                        "; key commands, typing, scrolling and pointer moves are off until Mavu "
                        "is started again"})
            << c.mode;
        // start() emptied the terminal, so this is the request notice followed by the same warning
        // the log got, once.
        EXPECT_EQ(m_terminal.str(), "Mavu: keyboard and mouse: " + k_asking +
                                        "\nMavu: " + m_log.warnings.back() + "\n")
            << c.mode;
        // A session the start of which failed is closed; one the desktop closed is gone.
        EXPECT_EQ(sent(), c.mode == "close" ? Lines{} : Lines{"close"}) << c.mode;
        m_input.reset();
        m_portal.reset();
    }
}

TEST_F(PortalInputTest, APointerTheDesktopKeptBackFailsAndTheKeyboardStillWorks) {
    start("keyboard");
    try {
        m_input->scroll(1);
        ADD_FAILURE() << "the wheel was turned";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "the desktop did not allow the pointer");
    }
    m_input->press("enter");
    // The refused scroll left no axis line and did not end the session.
    EXPECT_EQ(sent(), (Lines{line("keycode", KEY_ENTER, 1), line("keycode", KEY_ENTER, 0)}));
}

TEST_F(PortalInputTest, NoPortalOrNoRemoteDesktopInterfaceIsAnErrorAtOnce) {
    EXPECT_THROW(PortalInput(m_log, Desktop::Gnome, m_bus.address()), std::runtime_error);
    // Started by hand because start() would construct an input itself and expect it to succeed.
    m_portal = std::make_unique<Child>(
        std::vector<std::string>{MAVU_REMOTE_DESKTOP_PORTAL, "no-remote"},
        testing::Environment{{"DBUS_SESSION_BUS_ADDRESS", m_bus.address()}});
    ASSERT_EQ(m_portal->read_line(10.0), "ready");
    EXPECT_THROW(PortalInput(m_log, Desktop::Gnome, m_bus.address()), std::runtime_error);
    // The missing interface is noticed before any session is asked for.
    EXPECT_EQ(sent(), Lines{});
}

// Letters are positions on a US keyboard, not in alphabetical order.
TEST(EvdevCodes, LettersAreWhereAUsKeyboardHasThem) {
    EXPECT_EQ(evdev_code_for_key("a"), KEY_A);
    // Counting on from KEY_A (30) would give 42 for "m", which is the left Shift key; KEY_M is 50.
    EXPECT_EQ(evdev_code_for_key("m"), KEY_M);
    EXPECT_EQ(evdev_code_for_key("q"), KEY_Q);
    EXPECT_EQ(evdev_code_for_key("z"), KEY_Z);
}

}  // namespace
}  // namespace mavu::linux_backend
