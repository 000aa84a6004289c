// Fuzz target: how the speed test judges one finished request (its status, the bytes it moved,
// the bytes asked for), the only part of a speed-test server's answer the client reads itself.
// A stream may ask again only after a whole 2xx answer; anything else ends the measurement
// with a reason.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "outside_text_checks.h"
#include "platform/net/speedtest_http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace net = mavu::platform::net;
    using mavu::fuzz::require;
    // Three numbers from the input's first 24 bytes; short inputs are padded with zeros.
    unsigned char bytes[24] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    std::int64_t numbers[3];
    std::memcpy(numbers, bytes, sizeof numbers);
    net::FinishedRequest request;
    request.status = static_cast<long>(numbers[0] % 1000);
    request.moved = numbers[1];
    request.asked = numbers[2];
    const auto fault = net::finished_request_fault(request);
    const bool whole = request.status >= 200 && request.status < 300 && request.moved > 0 &&
                       request.moved >= request.asked;
    require(whole == !fault.has_value());
    if (fault) require(std::string_view(fault->what()).starts_with("the server answered"));
    return 0;
}
