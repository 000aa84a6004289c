/*
 * Sends a GET that keeps no body and returns its status, sorting failures into no answer at all
 * and everything else.
 */
#include "platform/net/http_probe.h"

#include <algorithm>
#include <cmath>

#include "platform/net/http.h"

namespace mavu::platform::net {

int HttpProbeHttp::get(const std::string& address, double timeout_seconds) {
    // Rounded to whole milliseconds and at least 1, because libcurl reads a time-out of 0 as no
    // limit: 1.5 gives 1500, 0.0004 gives 1.
    const long ms = std::max(1L, std::lround(timeout_seconds * 1000));
    HttpRequest request;
    request.url = address;
    request.limits.connect_timeout_ms = ms;
    request.limits.timeout_ms = ms;
    request.keep_body = false;
    try {
        return static_cast<int>(http_request(request).status);
    } catch (const HttpError& e) {
        switch (e.kind()) {
            case HttpFailure::Connect:
            case HttpFailure::Timeout:
            case HttpFailure::Reset:
                throw NoAnswer(std::string("the probe got no answer: ") + e.what());
            default:
                throw std::runtime_error(std::string("the probe failed: ") + e.what());
        }
    }
}

}  // namespace mavu::platform::net
