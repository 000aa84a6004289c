#pragma once
// One client connection to the PulseAudio server, driven by a threaded main loop of its own.
// The audio sessions and the master endpoint share it.

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <string>

namespace mavu::linux_backend {

class PulseConnection {
  public:
    /// Connects to the server named by PULSE_SERVER, or the user's default one; never starts a
    /// server. Throws std::runtime_error with PulseAudio's reason when none answers.
    static std::shared_ptr<PulseConnection> connect(const std::string& client_name);
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    /// Sends one request and blocks until the server has answered it. start is called with the
    /// main loop locked and returns the request's operation (nullptr when it could not be sent);
    /// the request's own callbacks run on the main loop's thread before run returns. Throws
    /// std::runtime_error when the request cannot be sent or the connection is lost meanwhile.
    /// Safe from every thread except the main loop's own (so never from a callback).
    void run(const std::function<pa_operation*(pa_context*)>& start);

  private:
    PulseConnection();
    void open(const std::string& client_name);
    [[noreturn]] void fail(const std::string& what);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

/// The answer of a request that reports only success or failure. Pass store_success as its
/// callback and a SuccessResult as its userdata.
struct SuccessResult {
    bool success = false;
    int error = PA_OK;  ///< pa_error_code of a failure
};
void store_success(pa_context* context, int success, void* userdata);

}  // namespace mavu::linux_backend
