/*
 * Opens X connections and keeps protocol errors from ending the process. The handler stores a text
 * per connection in g_errors, and the sync methods first wait for the server and then take that
 * text out, to throw or to drop it. The mutex guards the map because connections may be used on
 * different threads.
 */
#include "platform/linux/x11_display.h"

#include <X11/Xlib.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace mavu::linux_backend {
namespace {

// Xlib has one error handler for the whole process; it records the first error of each
// connection until that connection's owner asks for it.
std::mutex g_errors_mutex;
std::map<Display*, std::string> g_errors;

int record_error(Display* display, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::lock_guard lock(g_errors_mutex);
    // try_emplace leaves an existing entry alone, so the first error since the last take_error is
    // the one reported, not its consequences.
    g_errors.try_emplace(
        display, std::string(text) + " (request " + std::to_string(int(event->request_code)) + ")");
    return 0;
}

std::string take_error(Display* display) {
    std::lock_guard lock(g_errors_mutex);
    auto it = g_errors.find(display);
    if (it == g_errors.end()) return {};
    std::string text = std::move(it->second);
    g_errors.erase(it);
    return text;
}

}  // namespace

X11Connection::X11Connection(const std::string& display_name) {
    static std::once_flag once;
    // XInitThreads has to run before any other Xlib call, so it comes ahead of the first
    // XOpenDisplay, once per process.
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(record_error);
    });
    m_display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (!m_display) {
        const char* name = display_name.empty() ? std::getenv("DISPLAY") : display_name.c_str();
        throw std::runtime_error(name && *name ? std::string("cannot open the X display ") + name
                                               : std::string("no X display (DISPLAY is not set)"));
    }
}

X11Connection::~X11Connection() {
    take_error(m_display);
    XCloseDisplay(m_display);
}

void X11Connection::sync_or_throw(const std::string& what) {
    // Errors arrive asynchronously; without this round trip take_error could look before the
    // handler has run. False keeps queued events.
    XSync(m_display, False);
    const std::string error = take_error(m_display);
    if (!error.empty()) throw std::runtime_error(what + ": " + error);
}

void X11Connection::sync_ignoring_errors() {
    XSync(m_display, False);
    take_error(m_display);
}

}  // namespace mavu::linux_backend
