#include "platform/net/http_probe.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/net/http_curl.h"

namespace mavu::platform::net {
namespace {

// The answer has arrived once its first body bytes do: stop there, nothing is kept.
size_t stop_at_body(char*, size_t, size_t, void*) {
    return 0;
}

}  // namespace

int HttpProbeCurl::get(const std::string& address, double timeout_seconds) {
    const long ms = std::max(1L, std::lround(timeout_seconds * 1000));
    HttpLimits limits;
    limits.connect_timeout_ms = ms;
    limits.timeout_ms = ms;
    auto h = make_curl_handle(address, limits);
    CURL* c = h.get();
    std::array<char, CURL_ERROR_SIZE> error{};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, stop_at_body);
    const CURLcode code = curl_easy_perform(c);
    const std::string why = error[0] ? error.data() : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OK:
        case CURLE_WRITE_ERROR: {
            long status = 0;
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
            return static_cast<int>(status);
        }
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_GOT_NOTHING:
            throw NoAnswer("the probe got no answer: " + why);
        default:
            throw std::runtime_error("the probe failed: " + why);
    }
}

}  // namespace mavu::platform::net
