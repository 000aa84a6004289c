#include "platform/net/geolocation_http.h"

#include <array>
#include <optional>
#include <stdexcept>

#include "platform/net/http.h"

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

// Only text, numbers and truth values are read; an array or object where a field should be is
// left out, as the service would never send one.
std::optional<std::string> value_text(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_boolean()) return v.dump();
    return std::nullopt;
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

}  // namespace

GeoRecord parse_geolocation_reply(std::string_view body) {
    // The record is one flat object; a few levels leave room for what else the service adds.
    const auto json = parse_json(body, 8);
    if (!json.is_object()) throw std::runtime_error("the reply is not a JSON object");
    GeoRecord record;
    for (const auto& f : k_fields) {
        const auto it = json.find(f.reply);
        if (it == json.end()) continue;
        if (auto text = value_text(*it)) record[f.record] = std::move(*text);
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
    : m_config(std::move(config)), m_log(log) {}

GeoRecord GeolocationHttp::lookup() {
    HttpRequest request;
    request.url = m_config.host + "/json";
    request.headers = {"Accept: application/json"};
    request.limits.connect_timeout_ms = m_config.connect_timeout_ms;
    request.limits.timeout_ms = m_config.timeout_ms;
    const auto failed = [&](const std::string& why) {
        if (m_log) m_log->debug("geolocation: " + why);
        return GeoRecord{};
    };
    try {
        const HttpResponse response = http_request(request);
        if (response.status >= 400) return failed("HTTP " + std::to_string(response.status));
        return parse_geolocation_reply(response.body);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

}  // namespace mavu::platform::net
