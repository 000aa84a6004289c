#include "platform/linux/pulse_connection.h"

#include <stdexcept>

namespace mavu::linux_backend {
namespace {

void wake_waiters(pa_threaded_mainloop* loop) {
    // Every waiting thread wakes and checks its own request; signal broadcasts.
    pa_threaded_mainloop_signal(loop, 0);
}

void on_context_state(pa_context*, void* userdata) {
    wake_waiters(static_cast<pa_threaded_mainloop*>(userdata));
}

void on_operation_state(pa_operation*, void* userdata) {
    wake_waiters(static_cast<pa_threaded_mainloop*>(userdata));
}

bool is_final(pa_context_state_t state) {
    return !PA_CONTEXT_IS_GOOD(state) || state == PA_CONTEXT_READY;
}

}  // namespace

PulseConnection::PulseConnection() = default;

std::shared_ptr<PulseConnection> PulseConnection::connect(const std::string& client_name) {
    std::shared_ptr<PulseConnection> connection(new PulseConnection());
    connection->open(client_name);
    return connection;
}

void PulseConnection::open(const std::string& client_name) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) throw std::runtime_error("PulseAudio: cannot create a main loop");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), client_name.c_str());
    if (!m_context) throw std::runtime_error("PulseAudio: cannot create a context");
    pa_context_set_state_callback(m_context, on_context_state, m_loop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        throw std::runtime_error(std::string("PulseAudio: ") +
                                 pa_strerror(pa_context_errno(m_context)));
    if (pa_threaded_mainloop_start(m_loop) < 0)
        throw std::runtime_error("PulseAudio: cannot start the main loop");
    pa_threaded_mainloop_lock(m_loop);
    while (!is_final(pa_context_get_state(m_context))) pa_threaded_mainloop_wait(m_loop);
    const bool ready = pa_context_get_state(m_context) == PA_CONTEXT_READY;
    const int error = pa_context_errno(m_context);
    pa_threaded_mainloop_unlock(m_loop);
    if (!ready) throw std::runtime_error(std::string("PulseAudio: ") + pa_strerror(error));
}

PulseConnection::~PulseConnection() {
    if (m_loop) pa_threaded_mainloop_stop(m_loop);
    // With the loop stopped nothing else touches the context.
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop) pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::fail(const std::string& what) {
    const std::string reason = pa_strerror(pa_context_errno(m_context));
    pa_threaded_mainloop_unlock(m_loop);
    throw std::runtime_error("PulseAudio: " + what + ": " + reason);
}

void PulseConnection::run(const std::function<pa_operation*(pa_context*)>& start) {
    pa_threaded_mainloop_lock(m_loop);
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY) fail("connection lost");
    pa_operation* operation = start(m_context);
    if (!operation) fail("request refused");
    // The state callback, set before the loop can run the request, wakes us when it is done
    // or cancelled (a lost connection cancels every request).
    pa_operation_set_state_callback(operation, on_operation_state, m_loop);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(m_loop);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    if (!done) fail("connection lost");
    pa_threaded_mainloop_unlock(m_loop);
}

void store_success(pa_context* context, int success, void* userdata) {
    auto* result = static_cast<SuccessResult*>(userdata);
    result->success = success != 0;
    if (!success) result->error = pa_context_errno(context);
}

}  // namespace mavu::linux_backend
