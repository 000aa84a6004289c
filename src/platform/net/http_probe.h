#pragma once
// One GET request whose answer is thrown away: is the page there?

#include "platform/online_services.h"

namespace mavu::platform::net {

class HttpProbeHttp final : public HttpProbe {
  public:
    /// The status of the answer, whatever it is. Throws NoAnswer when the name does not
    /// resolve, the connection is refused or not made in time, or the answer (head and body)
    /// has not arrived within timeout_seconds; std::runtime_error for any other failure.
    int get(const std::string& address, double timeout_seconds) override;
};

}  // namespace mavu::platform::net
