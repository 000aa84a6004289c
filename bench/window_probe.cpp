// window_probe TITLE SECONDS COMMAND [ARGS...]: starts COMMAND, reports the milliseconds from
// the start until a top-level window titled TITLE is mapped on the X server, and the command's
// resident memory SECONDS after the start; then ends the command. One line of figures:
// "shown_ms=123.4 rss_kb=45678" (shown_ms=-1 when no such window was mapped in time).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool titled(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return false;
    const bool same = title == name;
    XFree(name);
    return same;
}

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Waits for the window until the deadline; milliseconds since start, or -1.
double wait_for_window(Display* display, const std::string& title, Clock::time_point start,
                       Clock::time_point deadline) {
    const int fd = ConnectionNumber(display);
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify) continue;
            const auto at = Clock::now();
            if (titled(display, event.xmap.window, title))
                return std::chrono::duration<double, std::milli>(at - start).count();
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 10);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_probe TITLE SECONDS COMMAND [ARGS...]\n");
        return 2;
    }
    const std::string title = argv[1];
    const double seconds = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_probe: cannot open the X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    const auto measure_at =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const double shown_ms = wait_for_window(display, title, start, measure_at);
    std::this_thread::sleep_until(measure_at);
    const long rss = resident_kb(child);
    kill(child, SIGTERM);
    for (int i = 0; i < 40 && waitpid(child, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    std::printf("shown_ms=%.1f rss_kb=%ld\n", shown_ms, rss);
    return shown_ms < 0 || rss < 0 ? 1 : 0;
}
