/*
 * Probes a web page and reduces the outcome to reachable or not.
 */
#include "connection/connection.h"

namespace mavu::connection {

bool Connection::check(double timeout) const {
    try {
        // The answer is discarded; zero and negative time-outs select the default.
        m_http.get(m_url, timeout > 0 ? timeout : TIMEOUT);
        return true;
    } catch (const platform::NoAnswer&) {
        return false;
    }
}

}  // namespace mavu::connection
