#pragma once
// IP geolocation over HTTP: one GET to a service that answers with the place of the address
// the request came from, as a JSON object (ipinfo.io's form: ip, hostname, city, region,
// country, postal, loc = "latitude,longitude").

#include <string>
#include <string_view>

#include "platform/logger.h"
#include "platform/online_services.h"

namespace mavu::platform::net {

struct GeolocationConfig {
    /// The service's host; the record is asked for at host + "/json".
    std::string host = "https://ipinfo.io";
    /// Longest wait for the connection to be made.
    long connect_timeout_ms = 5000;
    /// Longest wait for the whole exchange, connection included.
    long timeout_ms = 10000;
};

/// Reads a reply body into a record: ip, hostname, city, country and postal under their own
/// names, region as state, loc split at its comma into lat and lng. Text values are kept as
/// they are, numbers and truth values written as JSON writes them; null, missing, array or
/// object values leave the field out (the service has no street or house number). Throws
/// std::runtime_error when the body is not a JSON object or nests deeper than a flat record
/// plausibly does.
GeoRecord parse_geolocation_reply(std::string_view body);

class GeolocationHttp final : public Geolocation {
  public:
    /// log receives each failure at debug level; it may be null.
    explicit GeolocationHttp(GeolocationConfig config = {}, Logger* log = nullptr);

    /// One request through the shared HTTP helper that blocks for at most the configured
    /// time-outs. A service that cannot be reached, does not answer in time, answers with an
    /// HTTP error status, a body over the helper's cap, or a body that is not a JSON object gives
    /// an empty record, as if it knew nothing: the whereabouts replies then carry empty texts.
    /// Such failures are logged, not thrown. Safe from several threads at once.
    GeoRecord lookup() override;

  private:
    GeolocationConfig m_config;
    Logger* m_log;
};

}  // namespace mavu::platform::net
