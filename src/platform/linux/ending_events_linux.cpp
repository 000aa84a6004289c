#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/ending_events.h"

namespace mavu::platform {
namespace {

// The signals that end the process after before_end: SIGINT (Ctrl-C), SIGTERM (kill), SIGHUP
// (the terminal closed) and SIGQUIT (Ctrl-\ on a terminal).
constexpr int k_ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

constexpr std::chrono::seconds k_longest_before_end{5};

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signalled = 0;

[[noreturn]] void end_as_signalled(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    ::kill(::getpid(), signal);
    // Only where the signal is blocked or ignored on its way: end with the shell's number for it.
    ::_exit(128 + signal);
}

// Only async-signal-safe calls here.
extern "C" void on_signal(int signal) {
    if (g_signalled) {
        // A second signal: the user does not want to wait for the putting back.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_signalled = signal;
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void watch(std::function<void(int)> before_end) {
    unsigned char byte = 0;
    for (;;) {
        const auto got = ::read(g_pipe[0], &byte, 1);
        if (got == 1) break;
        if (got < 0 && errno == EINTR) continue;
        return;  // the pipe is gone: nothing will ever come
    }
    const int signal = byte;
    std::thread([signal] {
        std::this_thread::sleep_for(k_longest_before_end);
        ::_exit(128 + signal);
    }).detach();
    try {
        before_end(signal);
    } catch (...) {
        // Ending is all that is left to do.
    }
    end_as_signalled(signal);
}

}  // namespace

void end_on_ending_events(std::function<void(int event)> before_end) {
    if (::pipe2(g_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot watch for signals: ") + std::strerror(errno));
    std::thread(watch, std::move(before_end)).detach();
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : k_ending_signals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) != 0)
            throw std::runtime_error(std::string("cannot watch for signals: ") +
                                     std::strerror(errno));
        // nohup ignores the hang-up so that the program outlives its terminal; keep it so.
        if (signal == SIGHUP && before.sa_handler == SIG_IGN) continue;
        if (sigaction(signal, &action, nullptr) != 0)
            throw std::runtime_error(std::string("cannot watch for signals: ") +
                                     std::strerror(errno));
    }
}

std::string ending_event_name(int event) {
    return strsignal(event);
}

}  // namespace mavu::platform
