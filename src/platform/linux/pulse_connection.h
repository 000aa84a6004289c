#pragma once
// One client connection to the PulseAudio server, driven by a threaded main loop of its own.
// The audio sessions and the master endpoint share it. When the server goes away (it was
// restarted, or it ended the client) the connection is made again in the background, after
// 100 ms, then twice as long after every failed try up to 3.2 s.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace mavu::linux_backend {

class PulseConnection {
  public:
    /// Connects to the server named by PULSE_SERVER, or the user's default one; never starts a
    /// server. Throws std::runtime_error with PulseAudio's reason when none answers.
    static std::shared_ptr<PulseConnection> connect(const std::string& client_name);
    /// Does not wait for a server that is away: a try under way is abandoned.
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    /// Sends one request and blocks until the server has answered it. start is called with the
    /// main loop locked and returns the request's operation (nullptr when it could not be sent);
    /// the request's own callbacks run on the main loop's thread before run returns. While the
    /// connection is down, a try to connect again is started at once (or the one under way is
    /// joined) and waited for at most k_reconnect_wait, so a request during an outage fails
    /// soon and the first one after it succeeds. Returns the generation the request was
    /// answered on. A request whose connection is lost before it is answered is sent again,
    /// once, on the connection made again. Throws std::runtime_error when there is no
    /// connection, the request cannot be sent or the connection is lost twice. Safe from every
    /// thread except the main loop's own (so never from a callback).
    using Request = std::function<pa_operation*(pa_context*)>;
    std::uint64_t run(const Request& start);

    /// As run, but only on the connection of the given generation: returns false without
    /// sending anything when the connection has been made again since, and false when the
    /// connection is lost before the answer (nothing is sent again). An index (of a stream,
    /// a sink) that the server gave on one connection may name something else after a server
    /// restart, so a request that carries one is sent with the generation it was learnt on.
    bool run_on(std::uint64_t generation, const Request& start);

    /// As run_on for several requests, all sent before any answer is waited for, so they cost
    /// one round trip together. The requests' callbacks have all run when it returns; when one
    /// cannot be sent, those already sent are cancelled (their callbacks never run) and it
    /// throws.
    bool run_all_on(std::uint64_t generation, std::span<const Request> starts);

    /// 1 for the first connection, one more for every connection made again since.
    std::uint64_t generation() const { return m_generation; }

    /// The longest a request waits for the connection to be made again.
    static constexpr pa_usec_t k_reconnect_wait = PA_USEC_PER_SEC;

  private:
    explicit PulseConnection(std::string client_name);
    void open();
    bool run_locked(const std::uint64_t* generation, std::span<const Request> starts,
                    std::uint64_t* answered_on);
    bool send_and_wait(std::span<const Request> starts);
    bool wait_until_ready();
    void start_attempt();
    void schedule_retry();
    [[noreturn]] void fail(const std::string& what);

    static void on_context_state(pa_context* context, void* userdata);
    static void on_retry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                         void* userdata);

    std::string m_client_name;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_mainloop_api* m_api = nullptr;
    // The members below are touched only with the main loop locked.
    pa_context* m_context = nullptr;
    pa_time_event* m_retry = nullptr;
    bool m_retry_armed = false;
    bool m_keep_up = false;  ///< set once the first connection stands
    pa_usec_t m_delay = 0;   ///< before the next background try
    pa_usec_t m_attempt_started = 0;
    std::atomic<std::uint64_t> m_generation{0};
};

/// The answer of a request that reports only success or failure. Pass store_success as its
/// callback and a SuccessResult as its userdata.
struct SuccessResult {
    bool success = false;
    int error = PA_OK;  ///< pa_error_code of a failure
};
void store_success(pa_context* context, int success, void* userdata);

}  // namespace mavu::linux_backend
