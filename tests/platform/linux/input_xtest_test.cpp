// XTEST input against a real X server: a key-logging window receives what is sent.

#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/desktop_keys.h"
#include "platform/linux/input_portal.h"
#include "platform/linux/input_xtest.h"
#include "test_servers.h"

// X11 last: its macros (None, Bool) clash with names in the test framework.
#include <X11/Xlib.h>

namespace mavu::linux_backend {
namespace {

using testing::Child;
using testing::Xvfb;

// The logger writes "\\" and line breaks escaped.
std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i] == 'n' ? '\n' : text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

class XTestInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_logger = std::make_unique<Child>(std::vector<std::string>{MAVU_KEYLOGGER},
                                           testing::Environment{{"DISPLAY", m_x.display()}});
        ASSERT_EQ(m_logger->read_line(10.0), "ready");
        m_input = std::make_unique<XTestInput>(m_x.display());
    }

    // The logger's lines until `count` of them have come (or 5 s have passed).
    std::vector<std::string> lines(std::size_t count) {
        std::vector<std::string> out;
        while (out.size() < count)
            if (auto line = m_logger->read_line(5.0))
                out.push_back(*line);
            else
                break;
        return out;
    }

    // The next `count` key lines, leaving out the text lines between them.
    std::vector<std::string> key_events(std::size_t count) {
        std::vector<std::string> out;
        while (out.size() < count) {
            auto line = m_logger->read_line(5.0);
            if (!line) break;
            if (line->rfind("text ", 0) != 0) out.push_back(*line);
        }
        return out;
    }

    // The texts the logger received until they add up to at least `size` bytes.
    std::string typed_text(std::size_t size) {
        std::string text;
        while (text.size() < size) {
            auto line = m_logger->read_line(5.0);
            if (!line) break;
            if (line->rfind("text ", 0) == 0) text += unescaped(line->substr(5));
        }
        return text;
    }

    Xvfb m_x;
    std::unique_ptr<Child> m_logger;
    std::unique_ptr<XTestInput> m_input;
};

// The X11 keysym and the Wayland key code of each: the two backends know the same names.
TEST(KeyNames, EveryNameOfTheProgramHasAKeysymAndAKeyCode) {
    for (const char* name :
         {"win",       "ctrl",      "alt",       "shift",      "enter", "esc", "tab",
          "space",     "backspace", "delete",    "capslock",   "home",  "end", "pg up",
          "pg dn",     "up",        "down",      "left",       "right", "f4",  "printscreen",
          "playpause", "nexttrack", "prevtrack", "volumemute", "+",     ".",   "a",
          "z",         "f2",        "f12",       "insert"}) {
        EXPECT_NE(keysym_for_key(name), 0u) << name;
        EXPECT_GT(evdev_code_for_key(name), 0) << name;
    }
    for (const char* name : {"Alt", "f5"}) {  // names arrive in lower case already
        EXPECT_EQ(keysym_for_key(name), 0u) << name;
        EXPECT_EQ(evdev_code_for_key(name), -1) << name;
    }
}

TEST(Utf8, DecodesEveryLengthAndReplacesMalformedBytes) {
    EXPECT_EQ(decode_utf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), U"a\u00e9\u20ac\U0001F600");
    EXPECT_EQ(decode_utf8("a\xff"
                          "b"),
              U"a\ufffdb");
    EXPECT_EQ(decode_utf8("\xe2\x82"), U"\ufffd\ufffd");            // cut short
    EXPECT_EQ(decode_utf8("\xc0\xaf"), U"\ufffd\ufffd");            // overlong
    EXPECT_EQ(decode_utf8("\xed\xa0\x80"), U"\ufffd\ufffd\ufffd");  // surrogate
}

TEST_F(XTestInputTest, ChordsGoDownInOrderAndUpInReverse) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {{"ctrl", "shift", "esc"},
         {"down Control_L", "down Shift_L", "down Escape", "up Escape", "up Shift_L",
          "up Control_L"}},
        // "+" sits on the Shift level of its key, so Shift goes down with it.
        {{"win", "+"},
         {"down Super_L", "down Shift_L", "down plus", "up plus", "up Shift_L", "up Super_L"}},
        {{"alt", "f4"}, {"down Alt_L", "down F4", "up F4", "up Alt_L"}},
    };
    for (const auto& c : cases) {
        m_input->hotkey(c.keys);
        EXPECT_EQ(key_events(c.events.size()), c.events) << c.keys.front();
    }
}

TEST_F(XTestInputTest, NamedKeysArriveAsThemselves) {
    const std::pair<const char*, const char*> cases[] = {
        {"pg up", "Prior"},
        {"printscreen", "Print"},
        {"playpause", "XF86AudioPlay"},
        {"volumemute", "XF86AudioMute"},
        {"win", "Super_L"},
        {"enter", "Return"},
    };
    for (const auto& [name, keysym] : cases) {
        m_input->press(name);
        EXPECT_EQ(key_events(2), (std::vector<std::string>{std::string("down ") + keysym,
                                                           std::string("up ") + keysym}))
            << name;
    }
}

TEST_F(XTestInputTest, UnicodeTextArrivesIntactAndInOrder) {
    // Latin, accented, Cyrillic, CJK, emoji, symbols, a line break, and a character repeated
    // after others that were missing from the keyboard map.
    const std::string texts[] = {
        "Hello, World! 1+2=3.",
        "caf\xc3\xa9 \xc3\xa4\xc3\xb6\xc3\xbc \xc3\x9f "
        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80\xf0\x9f\x8e\x89 "
        "\xe2\x9c\x93\xe2\x82\xac",
        "line one\nline two \xf0\x9f\x98\x80 again \xe2\x82\xac",
    };
    for (const auto& text : texts) {
        m_input->type(text);
        EXPECT_EQ(typed_text(text.size()), text);
    }
}

TEST_F(XTestInputTest, TextWithMoreNewCharactersThanSpareKeysStillArrives) {
    // Every character is missing from the keyboard map; there are more of them than spare
    // key codes, so spare codes are taken again while the text is being typed.
    std::string text;
    for (char32_t c = 0x4e00; c < 0x4e00 + 300; ++c) {
        text += static_cast<char>(0xe0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (c & 0x3f));
    }
    m_input->type(text);
    EXPECT_EQ(typed_text(text.size()), text);
}

TEST_F(XTestInputTest, WheelNotchesArriveAsButtonsFourAndFive) {
    m_input->scroll(3);
    EXPECT_EQ(lines(3), (std::vector<std::string>(3, "button 4")));
    m_input->scroll(-2);
    EXPECT_EQ(lines(2), (std::vector<std::string>(2, "button 5")));
    m_input->scroll(0);
    EXPECT_EQ(m_logger->read_line(0.3), std::nullopt);
}

TEST_F(XTestInputTest, PointerGlidesByTheWholeDistance) {
    Display* d = XOpenDisplay(m_x.display().c_str());
    ASSERT_NE(d, nullptr);
    const auto pointer = [d] {
        Window root, child;
        int x, y, wx, wy;
        unsigned mask;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
        return std::pair{x, y};
    };
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 100, 100);
    XSync(d, False);
    m_input->move(37, -23, 0.1);
    EXPECT_EQ(pointer(), (std::pair{137, 77}));
    m_input->move(-11, 5, 0.0);
    EXPECT_EQ(pointer(), (std::pair{126, 82}));
    XCloseDisplay(d);
}

// The Windows shell chords of the rules, as the desktop's window manager would receive them.
TEST_F(XTestInputTest, ShellChordsArriveAsTheDesktopsOwn) {
    const struct {
        Desktop desktop;
        std::vector<std::string> keys;
        std::vector<std::string> events;
    } cases[] = {
        {Desktop::Gnome,
         {"win", "ctrl", "left"},
         {"down Control_L", "down Alt_L", "down Left", "up Left", "up Alt_L", "up Control_L"}},
        {Desktop::Gnome, {"win", "r"}, {"down Alt_L", "down F2", "up F2", "up Alt_L"}},
        {Desktop::Gnome, {"win", "tab"}, {"down Super_L", "up Super_L"}},
        {Desktop::Kde, {"win", "d"}, {"down Control_L", "down F12", "up F12", "up Control_L"}},
        {Desktop::Kde,
         {"win", "ctrl", "right"},
         {"down Super_L", "down Control_L", "down Right", "up Right", "up Control_L",
          "up Super_L"}},
        {Desktop::Xfce,
         {"win", "ctrl", "d"},
         {"down Alt_L", "down Insert", "up Insert", "up Alt_L"}},
        // Not shell chords: delivered as they are on every desktop.
        {Desktop::Xfce,
         {"ctrl", "shift", "n"},
         // With Shift down the window reads the letter's Shift level.
         {"down Control_L", "down Shift_L", "down N", "up N", "up Shift_L", "up Control_L"}},
        {Desktop::Gnome, {"win", "."}, {"down Super_L", "down period", "up period", "up Super_L"}},
    };
    std::vector<std::vector<std::string>> commands;
    const auto x = m_x.display();
    for (const auto& c : cases) {
        DesktopInput input(std::make_unique<XTestInput>(x), c.desktop, nullptr,
                           [&](const std::vector<std::string>& argv) { commands.push_back(argv); });
        input.hotkey(c.keys);
        EXPECT_EQ(key_events(c.events.size()), c.events)
            << desktop_name(c.desktop) << " " << c.keys.back();
    }
    // A command instead of keys: nothing reaches the window.
    DesktopInput xfce(std::make_unique<XTestInput>(x), Desktop::Xfce, nullptr,
                      [&](const std::vector<std::string>& argv) { commands.push_back(argv); });
    xfce.hotkey({"win", "l"});
    EXPECT_EQ(m_logger->read_line(0.3), std::nullopt);
    EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{{"xflock4"}}));
}

TEST(XTestInputWithoutDisplay, SaysSoClearly) {
    testing::ScopedEnv no_display("DISPLAY", "");
    try {
        XTestInput input;
        FAIL() << "an input without a display was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no X display (DISPLAY is not set)");
    }
}

}  // namespace
}  // namespace mavu::linux_backend
