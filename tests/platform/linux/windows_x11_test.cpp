// Window search against a real X server.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/windows_x11.h"
#include "test_servers.h"

// X11 last: its macros (None, Bool) clash with names in the test framework.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace mavu::linux_backend {
namespace {

// Each test gets its own X server. m_x is built before SetUp connects to it and destroyed after
// TearDown, so the connection closes while the server still runs.
class WindowSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_d = XOpenDisplay(m_x.display().c_str());
        ASSERT_NE(m_d, nullptr);
    }
    void TearDown() override {
        if (m_d) XCloseDisplay(m_d);
    }

    // Gives the title in one property only, _NET_WM_NAME as UTF-8 or the older WM_NAME, so a
    // search has to read both to find both kinds.
    Window window(const char* title, bool utf8_title) {
        Window w = XCreateSimpleWindow(m_d, DefaultRootWindow(m_d), 0, 0, 50, 50, 0, 0, 0);
        if (utf8_title) {
            XChangeProperty(m_d, w, XInternAtom(m_d, "_NET_WM_NAME", False),
                            XInternAtom(m_d, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title),
                            static_cast<int>(std::strlen(title)));
        } else {
            XStoreName(m_d, w, title);
        }
        XMapWindow(m_d, w);
        // Waits until the server has handled the requests above, so a search over another
        // connection finds the window mapped and titled.
        XSync(m_d, False);
        return w;
    }

    bool viewable(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(m_d, w, &a);
        return a.map_state == IsViewable;
    }

    testing::Xvfb m_x;
    Display* m_d = nullptr;
};

TEST_F(WindowSearchTest, HidesAndShowsEveryWindowWhoseTitleHoldsTheText) {
    // The searched text ends this title but begins the next, which adds an emoji in UTF-8 bytes: a
    // match on the whole title would miss both.
    const Window console = window("/opt/mavu/Mavu - Dozev Zavar Zavodedir", false);
    const Window main = window("Mavu - Dozev Zavar Zavodedir \xf0\x9f\x98\x8a", true);
    const Window other = window("Text editor", false);
    X11WindowSearch search(m_x.display());

    EXPECT_EQ(search.hide("Mavu - Dozev Zavar Zavodedir"), 2);
    // Polled for up to 5 s, as the count returned by hide does not show that the server has
    // unmapped the windows.
    EXPECT_TRUE(testing::wait_until([&] { return !viewable(console) && !viewable(main); }, 5));
    EXPECT_TRUE(viewable(other));

    // Both windows are unmapped by now and must still be found.
    EXPECT_EQ(search.show("Mavu - Dozev Zavar Zavodedir"), 2);
    EXPECT_TRUE(testing::wait_until([&] { return viewable(console) && viewable(main); }, 5));
    EXPECT_TRUE(viewable(other));
}

TEST_F(WindowSearchTest, FindsNothingForATitleNoWindowHas) {
    const Window other = window("Text editor", false);
    X11WindowSearch search(m_x.display());
    EXPECT_EQ(search.hide("Mavu - Dozev Zavar Zavodedir"), 0);
    EXPECT_EQ(search.show("Mavu - Dozev Zavar Zavodedir"), 0);
    EXPECT_TRUE(viewable(other));
}

}  // namespace
}  // namespace mavu::linux_backend
