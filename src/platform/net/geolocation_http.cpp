#include "platform/net/geolocation_http.h"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace mavu::platform::net {
namespace {

struct FieldName {
    const char* reply;
    const char* record;
};

constexpr std::array<FieldName, 6> k_fields = {{
    {"ip", "ip"},
    {"hostname", "hostname"},
    {"city", "city"},
    {"region", "state"},
    {"country", "country"},
    {"postal", "postal"},
}};

std::string value_text(const nlohmann::json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

size_t append_body(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

GeoRecord parse_geolocation_reply(std::string_view body) {
    const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) throw std::runtime_error("the reply is not a JSON object");
    GeoRecord record;
    for (const auto& f : k_fields) {
        const auto it = json.find(f.reply);
        if (it != json.end() && !it->is_null()) record[f.record] = value_text(*it);
    }
    const auto loc = json.find("loc");
    if (loc != json.end() && loc->is_string()) {
        const std::string text = loc->get<std::string>();
        const auto comma = text.find(',');
        if (comma != std::string::npos) {
            record["lat"] = trimmed(std::string_view(text).substr(0, comma));
            record["lng"] = trimmed(std::string_view(text).substr(comma + 1));
        }
    }
    return record;
}

GeolocationHttp::GeolocationHttp(GeolocationConfig config, Logger* log)
    : m_config(std::move(config)), m_log(log) {
    init_curl_once();
}

GeoRecord GeolocationHttp::lookup() {
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw std::runtime_error("geolocation: cannot prepare the request");
    std::unique_ptr<curl_slist, CurlDeleter> headers(
        curl_slist_append(nullptr, "Accept: application/json"));
    const std::string address = m_config.host + "/json";
    std::string body;
    std::array<char, CURL_ERROR_SIZE> error{};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mavu");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, m_config.connect_timeout_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, m_config.timeout_ms);
    // Time-outs from a worker thread must not use signals.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);

    const auto failed = [&](const std::string& why) {
        if (m_log) m_log->debug("geolocation: " + why);
        return GeoRecord{};
    };
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK)
        return failed(error[0] ? std::string(error.data()) : curl_easy_strerror(code));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) return failed("HTTP " + std::to_string(status));
    try {
        return parse_geolocation_reply(body);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

}  // namespace mavu::platform::net
