#pragma once
// The clients of the outside services, made once from where the services are: what every
// system's backend puts into its platform. A service without a host is the stand-in that says
// so, after one line in the log.

#include <memory>

#include "platform/logger.h"
#include "platform/native.h"
#include "platform/net/geolocation_http.h"
#include "platform/net/http_probe.h"
#include "platform/online_services.h"
#include "platform/unavailable.h"

namespace mavu::platform::net {

class OnlineClients {
  public:
    /// log is required and must outlive the clients.
    OnlineClients(const ServiceHosts& hosts, Logger& log);

    Geolocation& geolocation() { return m_geolocation; }
    Encyclopedia& encyclopedia();
    Translator& translator();
    SpeedTest& speed_test();
    HttpProbe& http() { return m_http; }

  private:
    GeolocationHttp m_geolocation;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<Encyclopedia> m_encyclopedia;
    std::unique_ptr<SpeedTest> m_speed_test;
    HttpProbeHttp m_http;
    UnavailableOnline m_no_host{"no host is set for it"};
};

}  // namespace mavu::platform::net
