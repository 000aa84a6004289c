#include "platform/linux/pulse_connection.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace mavu::linux_backend {
namespace {

constexpr pa_usec_t k_first_delay = 100 * PA_USEC_PER_MSEC;
constexpr pa_usec_t k_longest_delay = 3200 * PA_USEC_PER_MSEC;

void wake_waiters(pa_threaded_mainloop* loop) {
    // Every waiting thread wakes and checks its own request; signal broadcasts.
    pa_threaded_mainloop_signal(loop, 0);
}

void on_operation_state(pa_operation*, void* userdata) {
    wake_waiters(static_cast<pa_threaded_mainloop*>(userdata));
}

bool is_final(pa_context_state_t state) {
    return !PA_CONTEXT_IS_GOOD(state) || state == PA_CONTEXT_READY;
}

// A bounded wait of one thread: the main loop wakes it when the time has come.
struct Deadline {
    pa_threaded_mainloop* loop;
    bool passed = false;
};

void on_deadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* deadline = static_cast<Deadline*>(userdata);
    deadline->passed = true;
    wake_waiters(deadline->loop);
}

// The main loop's timers take the time of day.
struct timeval after(pa_usec_t delay) {
    struct timeval when {};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, delay);
    return when;
}

}  // namespace

PulseConnection::PulseConnection(std::string client_name) : m_client_name(std::move(client_name)) {}

std::shared_ptr<PulseConnection> PulseConnection::connect(const std::string& client_name) {
    std::shared_ptr<PulseConnection> connection(new PulseConnection(client_name));
    connection->open();
    return connection;
}

void PulseConnection::open() {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) throw std::runtime_error("PulseAudio: cannot create a main loop");
    m_api = pa_threaded_mainloop_get_api(m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0)
        throw std::runtime_error("PulseAudio: cannot start the main loop");
    m_delay = k_first_delay;
    pa_threaded_mainloop_lock(m_loop);
    try {
        start_attempt();
    } catch (...) {
        pa_threaded_mainloop_unlock(m_loop);
        throw;
    }
    while (!is_final(pa_context_get_state(m_context))) pa_threaded_mainloop_wait(m_loop);
    const bool ready = pa_context_get_state(m_context) == PA_CONTEXT_READY;
    const int error = pa_context_errno(m_context);
    // Only a connection that once stood is kept up; a server that is not there at start-up
    // makes the services unavailable.
    m_keep_up = ready;
    pa_threaded_mainloop_unlock(m_loop);
    if (!ready) throw std::runtime_error(std::string("PulseAudio: ") + pa_strerror(error));
}

PulseConnection::~PulseConnection() {
    if (m_loop) pa_threaded_mainloop_stop(m_loop);
    // With the loop stopped nothing else touches the context or the timer.
    if (m_retry) m_api->time_free(m_retry);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop) pa_threaded_mainloop_free(m_loop);
}

// Call with the loop locked. Replaces a context that has failed by a new one that connects;
// leaves one that stands or is still connecting alone.
void PulseConnection::start_attempt() {
    if (m_context) {
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) return;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_retry_armed) {
        m_api->time_restart(m_retry, nullptr);  // this try takes the place of the timer's
        m_retry_armed = false;
    }
    m_attempt_started = pa_rtclock_now();
    m_context = pa_context_new(m_api, m_client_name.c_str());
    if (!m_context) throw std::runtime_error("PulseAudio: cannot create a context");
    pa_context_set_state_callback(m_context, on_context_state, this);
    // A failure here has gone through on_context_state already, or the state says so.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        schedule_retry();
}

// Call with the loop locked.
void PulseConnection::schedule_retry() {
    if (!m_keep_up || m_retry_armed) return;
    const struct timeval when = after(m_delay);
    if (m_retry)
        m_api->time_restart(m_retry, &when);
    else
        m_retry = m_api->time_new(m_api, &when, on_retry, this);
    m_retry_armed = m_retry != nullptr;
    m_delay = std::min(m_delay * 2, k_longest_delay);
}

void PulseConnection::on_retry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                               void* userdata) {
    auto* self = static_cast<PulseConnection*>(userdata);
    api->time_restart(event, nullptr);
    self->m_retry_armed = false;
    try {
        self->start_attempt();
    } catch (const std::exception&) {
        // Out of memory for a context: try again later rather than end the main loop.
        self->schedule_retry();
    }
}

void PulseConnection::on_context_state(pa_context* context, void* userdata) {
    auto* self = static_cast<PulseConnection*>(userdata);
    if (context != self->m_context) return;
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        ++self->m_generation;
        self->m_delay = k_first_delay;
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        self->schedule_retry();
    }
    wake_waiters(self->m_loop);
}

// Call with the loop locked. Returns whether the connection stands, after waiting a bounded time
// for a try to connect again.
bool PulseConnection::wait_until_ready() {
    if (pa_context_get_state(m_context) == PA_CONTEXT_READY) return true;
    if (!m_keep_up) return false;
    start_attempt();
    // A try that hangs (a server that accepts but does not answer) holds each request up once,
    // not once per request.
    Deadline deadline{m_loop};
    const pa_usec_t now = pa_rtclock_now();
    const pa_usec_t end = m_attempt_started + k_reconnect_wait;
    if (now >= end) return false;
    const struct timeval when = after(end - now);
    pa_time_event* timer = m_api->time_new(m_api, &when, on_deadline, &deadline);
    if (!timer) return false;
    while (!is_final(pa_context_get_state(m_context)) && !deadline.passed)
        pa_threaded_mainloop_wait(m_loop);
    m_api->time_free(timer);
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void PulseConnection::fail(const std::string& what) {
    const std::string reason = pa_strerror(pa_context_errno(m_context));
    pa_threaded_mainloop_unlock(m_loop);
    throw std::runtime_error("PulseAudio: " + what + ": " + reason);
}

bool PulseConnection::run_locked(const std::uint64_t* generation, std::span<const Request> starts,
                                 std::uint64_t* answered_on) {
    pa_threaded_mainloop_lock(m_loop);
    // A server may end the connection while a request is on its way (PipeWire ends a client a
    // moment after saying it has; a restart may come at any moment). The request goes again once on
    // the new connection, unless it carries what the old one gave, which the caller must learn
    // afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ready = false;
        try {
            ready = wait_until_ready();
        } catch (...) {
            pa_threaded_mainloop_unlock(m_loop);
            throw;
        }
        if (!ready) fail("no connection to the server");
        if (generation && *generation != m_generation) {
            pa_threaded_mainloop_unlock(m_loop);
            return false;
        }
        *answered_on = m_generation;
        if (send_and_wait(starts)) {
            pa_threaded_mainloop_unlock(m_loop);
            return true;
        }
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) break;
    }
    fail("connection lost");
}

// Call with the loop locked. Every request is sent before any answer is waited for: a batch
// costs one round trip. Returns false when a request was cancelled (the connection was lost).
bool PulseConnection::send_and_wait(std::span<const Request> starts) {
    std::vector<pa_operation*> operations;
    operations.reserve(starts.size());
    for (const auto& start : starts) {
        pa_operation* operation = start(m_context);
        if (!operation) {
            // The callbacks of those sent write into the caller's frame, which is about to go.
            for (pa_operation* sent : operations) {
                pa_operation_cancel(sent);
                pa_operation_unref(sent);
            }
            fail("request refused");
        }
        // The state callback, set before the loop can run the request, wakes us when it is
        // done or cancelled (a lost connection cancels every request).
        pa_operation_set_state_callback(operation, on_operation_state, m_loop);
        operations.push_back(operation);
    }
    const auto running = [](pa_operation* o) {
        return pa_operation_get_state(o) == PA_OPERATION_RUNNING;
    };
    while (std::any_of(operations.begin(), operations.end(), running))
        pa_threaded_mainloop_wait(m_loop);
    const bool done = std::all_of(operations.begin(), operations.end(), [](pa_operation* o) {
        return pa_operation_get_state(o) == PA_OPERATION_DONE;
    });
    for (pa_operation* operation : operations) pa_operation_unref(operation);
    return done;
}

std::uint64_t PulseConnection::run(const Request& start) {
    std::uint64_t answered_on = 0;
    run_locked(nullptr, std::span(&start, 1), &answered_on);
    return answered_on;
}

bool PulseConnection::run_on(std::uint64_t generation, const Request& start) {
    return run_all_on(generation, std::span(&start, 1));
}

bool PulseConnection::run_all_on(std::uint64_t generation, std::span<const Request> starts) {
    std::uint64_t answered_on = 0;
    return run_locked(&generation, starts, &answered_on);
}

void store_success(pa_context* context, int success, void* userdata) {
    auto* result = static_cast<SuccessResult*>(userdata);
    result->success = success != 0;
    if (!success) result->error = pa_context_errno(context);
}

}  // namespace mavu::linux_backend
