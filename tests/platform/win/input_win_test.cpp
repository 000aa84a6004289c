// Keys and pointer through SendInput: the events made for key names, chords, texts and wheel
// notches, then the real thing under the system (wine here): a window of the test's own with an
// edit control in the foreground receives typed text, a chord and wheel turns, and the pointer
// glides by the distance asked.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/input_win.h"
#include "platform/win/utf16.h"

namespace mavu::platform::win {
namespace {

// The builders chord_events, text_events and wheel_events are compared as plain lists of INPUT,
// with nothing sent. RefusingSender then takes the place of the system call, so a failure part way
// through an action shows exactly what had already gone out. The last two tests send real input
// and read back the edit's text, the summed wheel turns and the cursor position. Those two need a
// desktop to themselves, since they take the foreground, the focus and the pointer. EditWindow
// must also be pumped after every action, because its messages are handled on the test's own
// thread.
TEST(InputWin, EveryKeyNameOfTheVocabularyHasItsVirtualKey) {
    struct Case {
        const char* name;
        WORD key;
    };
    // Case does not matter ("alt" and "Alt", "f4" and "F4" give the same key) but spacing does:
    // "pg up" is a key and "pgup" is not. Zero is the answer for a name without a key, and a
    // joined chord such as "ctrl+a" counts as such a name.
    const Case cases[] = {
        {"win", VK_LWIN},
        {"ctrl", VK_CONTROL},
        {"alt", VK_MENU},
        {"Alt", VK_MENU},
        {"shift", VK_SHIFT},
        {"enter", VK_RETURN},
        {"esc", VK_ESCAPE},
        {"tab", VK_TAB},
        {"space", VK_SPACE},
        {"backspace", VK_BACK},
        {"delete", VK_DELETE},
        {"capslock", VK_CAPITAL},
        {"home", VK_HOME},
        {"end", VK_END},
        {"pg up", VK_PRIOR},
        {"pg dn", VK_NEXT},
        {"up", VK_UP},
        {"down", VK_DOWN},
        {"left", VK_LEFT},
        {"right", VK_RIGHT},
        {"f4", VK_F4},
        {"F4", VK_F4},
        {"printscreen", VK_SNAPSHOT},
        {"playpause", VK_MEDIA_PLAY_PAUSE},
        {"nexttrack", VK_MEDIA_NEXT_TRACK},
        {"prevtrack", VK_MEDIA_PREV_TRACK},
        {"volumemute", VK_VOLUME_MUTE},
        {"+", VK_OEM_PLUS},
        {".", VK_OEM_PERIOD},
        {"a", 'A'},
        {"z", 'Z'},
        {"f2", VK_F2},
        {"f12", VK_F12},
        {"insert", VK_INSERT},
        // Not in use: no key.
        {"", 0},
        {"f13", 0},
        {"ctrl+a", 0},
        {"1", 0},
        {"pgup", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(virtual_key_for(c.name), c.key) << c.name;
}

struct KeyEvent {
    WORD key;
    bool down;
    bool extended;
    // The defaulted comparison is what lets EXPECT_EQ compare whole vectors of events, order and
    // length included.
    bool operator==(const KeyEvent&) const = default;
};

// Reduces raw events to what a chord is judged by. The type is checked because ki shares a union
// with the mouse data, and the Unicode flag must be absent because with it the virtual key is not
// what gets typed.
std::vector<KeyEvent> keys_of(const std::vector<INPUT>& events) {
    std::vector<KeyEvent> keys;
    for (const auto& e : events) {
        EXPECT_EQ(e.type, static_cast<DWORD>(INPUT_KEYBOARD));
        EXPECT_EQ(e.ki.dwFlags & KEYEVENTF_UNICODE, 0u);
        // Windows has no flag for a press: a key event without KEYEVENTF_KEYUP is a press, hence
        // the inverted test.
        keys.push_back({e.ki.wVk, (e.ki.dwFlags & KEYEVENTF_KEYUP) == 0,
                        (e.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0});
    }
    return keys;
}

TEST(InputWin, AChordGoesDownInOrderAndUpInReverse) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<KeyEvent> events;
    };
    // A chord of n keys makes 2n events: ctrl, shift, esc gives three presses, then releases of
    // esc, shift, ctrl. The modifiers thus stay held until the last key is up again. The third
    // value of an event is the extended flag, which must be the same on the press and on the
    // release.
    const Case cases[] = {
        {{"Alt", "F4"},
         {{VK_MENU, true, false},
          {VK_F4, true, false},
          {VK_F4, false, false},
          {VK_MENU, false, false}}},
        {{"ctrl", "shift", "esc"},
         {{VK_CONTROL, true, false},
          {VK_SHIFT, true, false},
          {VK_ESCAPE, true, false},
          {VK_ESCAPE, false, false},
          {VK_SHIFT, false, false},
          {VK_CONTROL, false, false}}},
        // The Windows key, the arrows and the editing block are extended keys.
        {{"win", "left"},
         {{VK_LWIN, true, true},
          {VK_LEFT, true, true},
          {VK_LEFT, false, true},
          {VK_LWIN, false, true}}},
        {{"printscreen"}, {{VK_SNAPSHOT, true, true}, {VK_SNAPSHOT, false, true}}},
        {{"playpause"}, {{VK_MEDIA_PLAY_PAUSE, true, true}, {VK_MEDIA_PLAY_PAUSE, false, true}}},
        {{"pg dn"}, {{VK_NEXT, true, true}, {VK_NEXT, false, true}}},
        {{"ctrl", "a"},
         {{VK_CONTROL, true, false},
          {'A', true, false},
          {'A', false, false},
          {VK_CONTROL, false, false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(keys_of(chord_events(c.keys)), c.events) << c.keys[0];
}

TEST(InputWin, AnUnknownKeyFailsTheWholeChordBeforeAnyKeyGoesDown) {
    try {
        // This object uses the real system call, so the known key "ctrl" in front matters: looking
        // names up one by one while sending would already have pressed it when "hyper" fails.
        SendInputInput().hotkey({"ctrl", "hyper"});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no key named 'hyper'");
    }
    // The top bit tells whether the key is down at this moment. The low bit is masked out because
    // it can report an earlier press.
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0) << "ctrl was left down";
}

// SendInput standing in: records "down VK" / "up VK" / "text" / "wheel" / "move" per event and
// refuses the call numbered refuse (from 1) with ERROR_ACCESS_DENIED, as the system does when a
// program of higher integrity has the focus.
struct RefusingSender {
    // Zero refuses nothing, because the count is raised before it is compared and so starts at 1.
    int refuse = 0;
    int calls = 0;
    // Holds only the events of accepted calls; a refused call adds to calls but leaves no entry
    // here.
    std::vector<std::string> seen;
    SendInputInput::Sender sender() {
        // The function keeps a pointer to this object, so the fake must stay in place and outlive
        // the input object that uses it.
        return [this](UINT count, INPUT* events, int size) -> UINT {
            EXPECT_EQ(size, static_cast<int>(sizeof(INPUT)));
            // Just the one numbered call is refused and later ones succeed, which is how the
            // releases sent after a failure become visible. Zero is SendInput's answer when no
            // event was inserted.
            if (++calls == refuse) {
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
            }
            for (UINT i = 0; i < count; ++i) {
                const auto& e = events[i];
                // The type decides which union member may be read, so it comes before any look at
                // the flags. A mouse event without the wheel flag is recorded as a move.
                if (e.type == INPUT_MOUSE)
                    seen.push_back(e.mi.dwFlags & MOUSEEVENTF_WHEEL ? "wheel" : "move");
                else if (e.ki.dwFlags & KEYEVENTF_UNICODE)
                    seen.push_back("text");
                else
                    seen.push_back(((e.ki.dwFlags & KEYEVENTF_KEYUP) ? "up " : "down ") +
                                   std::to_string(e.ki.wVk));
            }
            return count;
        };
    }
};

TEST(InputWin, InputTheSystemRefusesThrowsAndLeavesNoKeyDown) {
    using Seen = std::vector<std::string>;
    const std::string ctrl = std::to_string(VK_CONTROL), shift = std::to_string(VK_SHIFT),
                      esc = std::to_string(VK_ESCAPE);
    struct Case {
        const char* what;
        int refuse;
        std::function<void(SendInputInput&)> act;
        Seen seen;
    };
    // A chord sends one event per call, so the refused number picks a key. With 3, ctrl and shift
    // are down and esc is refused: only shift and ctrl are released. With 4, all three are down
    // and the release of esc is refused; the "up" for esc in the list comes from a later call that
    // tries again. For the wheel, the refusal of notch 2 ends the scroll, so notch 3 is not sent.
    const Case cases[] = {
        {"text", 1, [](SendInputInput& in) { in.type("hello"); }, {}},
        {"the third key of a chord",
         3,
         [](SendInputInput& in) {
             in.hotkey({"ctrl", "shift", "esc"});
         },
         {"down " + ctrl, "down " + shift, "up " + shift, "up " + ctrl}},
        {"a chord's first release",
         4,
         [](SendInputInput& in) {
             in.hotkey({"ctrl", "shift", "esc"});
         },
         {"down " + ctrl, "down " + shift, "down " + esc, "up " + esc, "up " + shift,
          "up " + ctrl}},
        {"the second wheel notch", 2, [](SendInputInput& in) { in.scroll(3); }, {"wheel"}},
        {"the pointer", 1, [](SendInputInput& in) { in.move(10, 0, 0); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own fake, so its call numbers start from 1 again.
        RefusingSender fake;
        fake.refuse = c.refuse;
        SendInputInput input(fake.sender());
        try {
            c.act(input);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // Finding the text at position 0, with the search limited to that position, means the
            // message starts with it.
            EXPECT_EQ(std::string(e.what()).rfind("SendInput (", 0), 0u) << e.what();
            // Error 5 is the ERROR_ACCESS_DENIED set by the fake, so the code has to read the last
            // error before a cleaning-up release can overwrite it.
            EXPECT_NE(std::string(e.what()).find("(error 5)"), std::string::npos) << e.what();
        }
        EXPECT_EQ(fake.seen, c.seen);
    }
}

// A typed text as the units and keys it sends: "U+XXXX" for a Unicode unit, "VK n" for a key,
// each down then up.
std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> out;
    const auto events = text_events(text);
    // Events are taken in pairs of press and release. An odd number of them would make events[i +
    // 1] read past the end, so text_events must keep to pairs.
    for (std::size_t i = 0; i < events.size(); i += 2) {
        const auto& down = events[i].ki;
        const auto& up = events[i + 1].ki;
        EXPECT_EQ(down.dwFlags & KEYEVENTF_KEYUP, 0u);
        EXPECT_NE(up.dwFlags & KEYEVENTF_KEYUP, 0u);
        // For Unicode input the character is in wScan, and the release must carry the same unit as
        // the press.
        EXPECT_EQ(down.wScan, up.wScan);
        // The longest results are "U+FFFF" and "VK 65535", since both values are 16 bits wide, so
        // 16 characters are enough.
        char name[16];
        if (down.dwFlags & KEYEVENTF_UNICODE)
            std::snprintf(name, sizeof name, "U+%04X", down.wScan);
        else
            std::snprintf(name, sizeof name, "VK %u", down.wVk);
        out.push_back(name);
    }
    return out;
}

TEST(InputWin, TextIsTypedAsUnicodeUnitsWithLineBreaksAndTabsAsKeys) {
    using Units = std::vector<std::string>;
    struct Case {
        const char* text;
        Units units;
    };
    // The three forms of line break, "\n", "\r\n" and a lone "\r", each give one Enter (VK 13),
    // and a tab gives VK 9. The pair D83D DE00 comes from U+1F600: less 0x10000 it is 0xF600,
    // whose upper ten bits 0x3D are added to D800 and whose lower ten bits 0x200 are added to
    // DC00. Of an escape sequence only the escape character is dropped; its "[" is still typed.
    const Case cases[] = {
        {"Hi", {"U+0048", "U+0069"}},
        {"é Ж", {"U+00E9", "U+0020", "U+0416"}},
        // Beyond the first plane: both halves of the surrogate pair, in order.
        {"\xF0\x9F\x98\x80!", {"U+D83D", "U+DE00", "U+0021"}},
        {"a\nb", {"U+0061", "VK 13", "U+0062"}},
        {"a\r\nb\rc", {"U+0061", "VK 13", "U+0062", "VK 13", "U+0063"}},
        {"x\ty", {"U+0078", "VK 9", "U+0079"}},
        // Control characters have no typed form.
        {"a\x07\x1b[b\x7f", {"U+0061", "U+005B", "U+0062"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(typed(c.text), c.units) << c.text;
}

TEST(InputWin, EachWheelNotchIsOneEventOfAWheelDelta) {
    struct Case {
        int notches;
        std::size_t count;
        int delta;
    };
    // The sign goes into the delta and the size into the number of events: -2 gives two events of
    // -120. Zero gives no event, so its delta is not compared.
    for (const Case& c : {Case{3, 3, WHEEL_DELTA}, Case{-2, 2, -WHEEL_DELTA}, Case{0, 0, 0}}) {
        const auto events = wheel_events(c.notches);
        ASSERT_EQ(events.size(), c.count) << c.notches;
        for (const auto& e : events) {
            EXPECT_EQ(e.type, static_cast<DWORD>(INPUT_MOUSE));
            EXPECT_EQ(e.mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_WHEEL));
            // mouseData is unsigned, so a turn of -120 is stored as 4294967176 and has to be cast
            // back before it is compared.
            EXPECT_EQ(static_cast<int>(e.mi.mouseData), c.delta);
        }
    }
}

// A top-level window with an edit control filling it, in the foreground with the focus. The
// edit's wheel messages are counted.
class EditWindow {
  public:
    EditWindow() {
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"MavuInputTestWindow";
        RegisterClassW(&cls);
        m_window = CreateWindowExW(0, cls.lpszClassName, L"Mavu input test", WS_OVERLAPPEDWINDOW,
                                   100, 100, 400, 300, nullptr, nullptr, cls.hInstance, nullptr);
        m_edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 380,
                                 250, m_window, nullptr, cls.hInstance, nullptr);
        // The pointer is stored before the procedure is replaced, because edit_procedure uses it
        // on every message. It is this object's address, so the object must not be moved or
        // copied.
        SetWindowLongPtrW(m_edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The call returns the edit's former procedure, which is kept so that messages can be
        // handed on to it.
        m_edit_procedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_procedure)));
        ShowWindow(m_window, SW_SHOW);
        SetForegroundWindow(m_window);
        SetFocus(m_edit);
        // The wheel turns the window under the pointer.
        POINT middle{190, 125};
        // SetCursorPos takes screen coordinates, while the middle of the 380 by 250 edit is given
        // in its own.
        ClientToScreen(m_edit, &middle);
        SetCursorPos(middle.x, middle.y);
        // Lets the messages caused by showing and activating the window be handled before ready()
        // is asked.
        pump();
    }
    // Destroying the parent destroys the edit with it.
    ~EditWindow() { DestroyWindow(m_window); }

    bool ready() const {
        return m_window && m_edit && GetForegroundWindow() == m_window && GetFocus() == m_edit;
    }
    // Delivers the queued input for a while: the events reach the window's thread (this one)
    // through its message queue.
    void pump(std::chrono::milliseconds time = std::chrono::milliseconds(300)) {
        // Waits out the whole time even when the queue is empty, since nothing tells when the last
        // injected event has arrived.
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                // Turns key messages into WM_CHAR. Without it neither ordinary keys nor Unicode
                // units would become text in the edit.
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::string text() const {
        wchar_t buffer[512] = {};
        GetWindowTextW(m_edit, buffer, 512);
        return utf8_of(buffer);
    }
    int wheel_total() const { return m_wheel; }

  private:
    // A window procedure has no this, so the object is fetched from the window's user data. Wheel
    // messages are counted and still passed on to the edit.
    static LRESULT CALLBACK edit_procedure(HWND w, UINT message, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<EditWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (message == WM_MOUSEWHEEL) self->m_wheel += GET_WHEEL_DELTA_WPARAM(wp);
        // Windows' edit control selects everything on Ctrl+A; wine's does not, so the window
        // does it here, when the A key arrives with Ctrl held down.
        if (message == WM_KEYDOWN && wp == 'A' && GetKeyState(VK_CONTROL) < 0) {
            // The range 0 to -1 selects the whole text. Returning at once keeps this key press
            // from the edit's own procedure.
            SendMessageW(w, EM_SETSEL, 0, -1);
            return 0;
        }
        return CallWindowProcW(self->m_edit_procedure, w, message, wp, lp);
    }

    HWND m_window = nullptr;
    HWND m_edit = nullptr;
    WNDPROC m_edit_procedure = nullptr;
    int m_wheel = 0;
};

TEST(InputWin, TheForegroundWindowReceivesTextChordsAndWheelTurns) {
    EditWindow window;
    // Stops here on failure, since the keys would otherwise go to whatever window has the focus.
    ASSERT_TRUE(window.ready()) << "the test window did not get the foreground";
    SendInputInput input;
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string text;  // the edit's text after it
        int wheel;         // the wheel turns counted so far
    };
    // The steps share one window and build on each other, so their order matters: "new" replaces
    // the selected text, and backspace then leaves "ne". The wheel sum runs on as well: 3 notches
    // up make 360, one down brings it to 240.
    const Step steps[] = {
        {"type", [&] { input.type("héllo Жук"); }, "héllo Жук", 0},
        {"type beyond the first plane", [&] { input.type(" \xF0\x9F\x98\x80"); },
         "héllo Жук \xF0\x9F\x98\x80", 0},
        {"select all, then type over it",
         [&] {
             input.hotkey({"ctrl", "a"});
             input.type("new");
         },
         "new", 0},
        {"a single key", [&] { input.press("backspace"); }, "ne", 0},
        {"the wheel up", [&] { input.scroll(3); }, "ne", 3 * WHEEL_DELTA},
        {"the wheel down", [&] { input.scroll(-1); }, "ne", 2 * WHEEL_DELTA},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The edit sees the input only while messages are pumped, so this has to stand between the
        // action and the checks.
        window.pump();
        EXPECT_EQ(window.text(), step.text);
        EXPECT_EQ(window.wheel_total(), step.wheel);
    }
}

TEST(InputWin, ThePointerGlidesByTheDistanceAskedOverTheTimeGiven) {
    struct Case {
        int dx, dy;
        double seconds;
    };
    // The start is the same point each time, so -120, 75 must end at exactly 280, 375; rounding in
    // the steps between must not shift the end. Zero seconds asks for a move without a glide.
    for (const Case& c : {Case{200, 0, 0.2}, Case{-120, 75, 0.1}, Case{30, -40, 0}}) {
        ASSERT_TRUE(SetCursorPos(400, 300));
        SendInputInput input;
        const auto start = std::chrono::steady_clock::now();
        input.move(c.dx, c.dy, c.seconds);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        POINT at{};
        ASSERT_TRUE(GetCursorPos(&at));
        EXPECT_EQ(at.x, 400 + c.dx) << c.dx << "," << c.dy;
        EXPECT_EQ(at.y, 300 + c.dy) << c.dx << "," << c.dy;
        // The bounds are loose because sleeps are inexact: a glide of 0.2 seconds may take from
        // 0.16 to just under 1.2.
        EXPECT_GE(took, c.seconds * 0.8);
        EXPECT_LT(took, c.seconds + 1.0);
    }
}

}  // namespace
}  // namespace mavu::platform::win
