#pragma once
// The connectivity probe: does one well-known web page answer within a few seconds?

#include <string>

#include "platform/online_services.h"

namespace mavu::connection {

/// Seconds to wait for the answer when the caller gives no time-out (or 0).
inline constexpr double TIMEOUT = 5;

class Connection {
  public:
    /// url: the page asked for (plain HTTP; the page only has to answer quickly).
    Connection(platform::HttpProbe& http, std::string url) : m_http(http), m_url(std::move(url)) {}

    /// True when an answer arrives, whatever its status; false when the connection cannot be
    /// made or the answer does not come within the time-out. Other client errors propagate.
    bool check(double timeout = 0) const;

    const std::string& url() const { return m_url; }

  private:
    platform::HttpProbe& m_http;
    std::string m_url;
};

}  // namespace mavu::connection
