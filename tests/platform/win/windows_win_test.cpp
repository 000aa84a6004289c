// The window search of start-up and exit under the system (wine here): top-level windows found
// by part of their title, visible or not, hidden and shown again, a minimised one restored, and
// only the program's own.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/utf16.h"
#include "platform/win/windows_win.h"

namespace mavu::platform::win {
namespace {

// Top-level windows with the given titles, all of one class of the test's own; a marker with
// the process id keeps other programs' windows out of the search.
class TestWindows {
  public:
    explicit TestWindows(const std::vector<std::string>& titles) {
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"MavuWindowSearchTest";
        RegisterClassW(&cls);
        for (const auto& title : titles) {
            HWND w =
                CreateWindowExW(0, cls.lpszClassName, utf16_of(title).c_str(), WS_OVERLAPPEDWINDOW,
                                50, 50, 200, 100, nullptr, nullptr, cls.hInstance, nullptr);
            ShowWindow(w, SW_SHOWNOACTIVATE);
            m_windows.push_back(w);
        }
    }
    ~TestWindows() {
        for (HWND w : m_windows) DestroyWindow(w);
    }
    HWND operator[](std::size_t i) const { return m_windows[i]; }
    std::vector<bool> visible() const {
        std::vector<bool> v;
        for (HWND w : m_windows) v.push_back(IsWindowVisible(w) != FALSE);
        return v;
    }

  private:
    std::vector<HWND> m_windows;
};

std::string marker() {
    return "[" + std::to_string(GetCurrentProcessId()) + "]";
}

TEST(WindowSearchWin, FindsTheTopLevelWindowsWhoseTitleContainsTheText) {
    const std::string m = marker();
    TestWindows windows({"Mavu - Dozev Zavar Zavodedir " + m,
                         "C:\\Mavu - Dozev Zavar Zavodedir.exe " + m, "Mavu " + m,
                         "Жар-птица " + m});
    struct Case {
        std::string part;
        std::vector<HWND> found;
    };
    const Case cases[] = {
        {"Mavu - Dozev Zavar Zavodedir " + m, {windows[0]}},
        {"Zavodedir.exe " + m, {windows[1]}},
        {"Жар-птица " + m, {windows[3]}},
        {"mavu " + m, {}},  // the comparison is exact, case included
        {"Nobody has this title " + m, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        std::vector<HWND> got;
        for (const auto& w : find_top_level_windows(c.part)) got.push_back(w.handle);
        EXPECT_EQ(got, c.found);
    }
    // A part of a title finds every window whose title holds it, wherever it stands (other
    // programs' windows may match too).
    const auto has = [&](const std::string& part, HWND w) {
        for (const auto& f : find_top_level_windows(part))
            if (f.handle == w) return true;
        return false;
    };
    EXPECT_TRUE(has("Dozev Zavar", windows[0]));
    EXPECT_TRUE(has("Dozev Zavar", windows[1]));
    EXPECT_FALSE(has("Dozev Zavar", windows[2]));
    EXPECT_TRUE(has("Mavu", windows[2]));
    const auto found = find_top_level_windows("Жар-птица " + m);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, "Жар-птица " + m);
    EXPECT_EQ(found[0].class_name, "MavuWindowSearchTest");
}

TEST(WindowSearchWin, HidesAndShowsEveryWindowFoundAndCountsThem) {
    const std::string m = marker();
    const std::string part = "Mavu - Dozev Zavar Zavodedir " + m;
    TestWindows windows({part + " one", "Other " + m, part + " two"});
    Win32WindowSearch search;
    using Visible = std::vector<bool>;
    EXPECT_EQ(windows.visible(), (Visible{true, true, true}));

    EXPECT_EQ(search.hide(part), 2);
    EXPECT_EQ(windows.visible(), (Visible{false, true, false}));
    // Hidden windows are still found.
    EXPECT_EQ(search.hide(part), 2);
    EXPECT_EQ(search.show(part), 2);
    EXPECT_EQ(windows.visible(), (Visible{true, true, true}));

    // Showing restores a minimised window to its normal place.
    ShowWindow(windows[0], SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(windows[0]));
    EXPECT_EQ(search.show(part + " one"), 1);
    EXPECT_FALSE(IsIconic(windows[0]));
    EXPECT_TRUE(IsWindowVisible(windows[0]));

    EXPECT_EQ(search.hide("Nobody has this title " + m), 0);
    EXPECT_EQ(windows.visible(), (Visible{true, true, true}));
}

TEST(WindowSearchWin, LeavesOtherProgramsWindowsAloneWhateverTheirTitle) {
    const std::string part = "Mavu - Dozev Zavar Zavodedir " + marker();
    TestWindows windows({part});
    // Seen from another process, these windows are a foreign program's.
    Win32WindowSearch other(GetCurrentProcessId() + 4);
    EXPECT_EQ(other.hide(part), 0);
    EXPECT_TRUE(IsWindowVisible(windows[0]));
    ShowWindow(windows[0], SW_HIDE);
    EXPECT_EQ(other.show(part), 0);
    EXPECT_FALSE(IsWindowVisible(windows[0]));
    // The console this test shares with the terminal that started it is not its own.
    EXPECT_EQ(own_console_window(), nullptr);
}

}  // namespace
}  // namespace mavu::platform::win
