#include "platform/net/online_clients.h"

#include "platform/net/speedtest_http.h"
#include "platform/net/translation_http.h"
#include "platform/net/wikipedia_http.h"

namespace mavu::platform::net {
namespace {

GeolocationConfig geolocation_config(const ServiceHosts& hosts) {
    GeolocationConfig config;
    if (!hosts.geolocation.empty()) config.host = hosts.geolocation;
    return config;
}

}  // namespace

OnlineClients::OnlineClients(const ServiceHosts& hosts, Logger& log)
    : m_geolocation(geolocation_config(hosts), &log) {
    // A missing host is only logged here, so construction goes on and the other services stay
    // usable.
    if (!hosts.translation.empty())
        m_translator = std::make_unique<TranslatorHttp>(
            TranslationConfig{hosts.translation, hosts.translation_api_key, {}});
    else
        log.warning("translation: no host is set; translations will fail");
    if (!hosts.wikipedia.empty())
        m_encyclopedia = std::make_unique<WikipediaHttp>(WikipediaConfig{hosts.wikipedia, {}});
    else
        log.warning("encyclopedia: no host is set; encyclopedia answers will fail");
    if (!hosts.speed_test.empty())
        m_speed_test = std::make_unique<SpeedTestHttp>(SpeedTestConfig{hosts.speed_test}, &log);
    else
        log.warning("speed test: no server is set; it will fail");
}

Encyclopedia& OnlineClients::encyclopedia() {
    // Either way the reference is to something this object owns, so it must not outlive it.
    return m_encyclopedia ? *m_encyclopedia : static_cast<Encyclopedia&>(m_no_host);
}

Translator& OnlineClients::translator() {
    return m_translator ? *m_translator : static_cast<Translator&>(m_no_host);
}

SpeedTest& OnlineClients::speed_test() {
    return m_speed_test ? *m_speed_test : static_cast<SpeedTest&>(m_no_host);
}

}  // namespace mavu::platform::net
