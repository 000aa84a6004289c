/*
 * Finds windows by a part of their title and withdraws or maps them. Both hide and show take the
 * mutex, let find collect the matches, send one request per window and then sync. Candidates come
 * from the root's children and the window manager's client list, since either alone can miss
 * windows. A window can disappear at any moment, so X errors are dropped, and the returned count
 * is of windows matched, not of requests that succeeded.
 */
#include "platform/linux/windows_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>

#include "platform/linux/x11_display.h"

namespace mavu::linux_backend {
namespace {

std::vector<Window> root_children(Display* d) {
    Window root_back, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count) && children)
        out.assign(children, children + count);
    if (children) XFree(children);
    return out;
}

// The windows a window manager manages; they sit inside its frames, not under the root.
std::vector<Window> managed_clients(Display* d) {
    const Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
    Atom type;
    int format;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    std::vector<Window> out;
    // Xlib hands 32-bit property items back as an array of unsigned long, even where long has 64
    // bits, hence the cast below. The length 65536 counts 32-bit units, so up to 65536 windows are
    // read.
    if (XGetWindowProperty(d, DefaultRootWindow(d), list, 0, 65536, False, XA_WINDOW, &type,
                           &format, &count, &rest, &data) == Success &&
        data && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        out.assign(windows, windows + count);
    }
    if (data) XFree(data);
    return out;
}

std::optional<std::string> utf8_property(Display* d, Window w, const char* name) {
    const Atom property = XInternAtom(d, name, False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> out;
    if (XGetWindowProperty(d, w, property, 0, 65536, False, utf8, &type, &format, &count, &rest,
                           &data) == Success &&
        data && type == utf8 && format == 8)
        out = std::string(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return out;
}

std::string title_of(Display* d, Window w) {
    if (auto title = utf8_property(d, w, "_NET_WM_NAME")) return *title;
    XTextProperty text{};
    std::string out;
    if (XGetWMName(d, w, &text) && text.value) {
        char** list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted, and the list is still
        // usable; only negative values are errors.
        if (Xutf8TextPropertyToTextList(d, &text, &list, &count) >= Success && list && count > 0)
            out = list[0];
        if (list) XFreeStringList(list);
    }
    if (text.value) XFree(text.value);
    return out;
}

}  // namespace

X11WindowSearch::X11WindowSearch(const std::string& display_name)
    : m_x(std::make_unique<X11Connection>(display_name)) {}

// Defined here because the header only declares X11Connection, and unique_ptr needs the complete
// type to delete it.
X11WindowSearch::~X11WindowSearch() = default;

std::vector<unsigned long> X11WindowSearch::find(const std::string& title_part) {
    Display* d = m_x->display();
    auto candidates = root_children(d);
    // Without a reparenting window manager a client is also a child of the root; adding it again
    // would make hide and show count it twice.
    for (Window w : managed_clients(d))
        if (std::find(candidates.begin(), candidates.end(), w) == candidates.end())
            candidates.push_back(w);
    std::vector<unsigned long> found;
    for (Window w : candidates) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, w, &a)) continue;  // gone meanwhile
        if (a.override_redirect || a.c_class == InputOnly) continue;
        // The match is case-sensitive, and an empty title_part matches every remaining candidate,
        // untitled ones too.
        if (title_of(d, w).find(title_part) != std::string::npos) found.push_back(w);
    }
    // Windows that vanish while they are looked at leave errors that mean nothing here.
    m_x->sync_ignoring_errors();
    return found;
}

int X11WindowSearch::hide(const std::string& title_part) {
    // The lock is taken here and in show, not in find: std::mutex is not recursive, so locking
    // again there would deadlock.
    std::lock_guard lock(m_mutex);
    Display* d = m_x->display();
    const auto found = find(title_part);
    for (Window w : found) XWithdrawWindow(d, w, DefaultScreen(d));
    m_x->sync_ignoring_errors();
    return static_cast<int>(found.size());
}

int X11WindowSearch::show(const std::string& title_part) {
    std::lock_guard lock(m_mutex);
    Display* d = m_x->display();
    const auto found = find(title_part);
    for (Window w : found) XMapWindow(d, w);
    m_x->sync_ignoring_errors();
    return static_cast<int>(found.size());
}

}  // namespace mavu::linux_backend
