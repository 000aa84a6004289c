// Fuzz target: the translation reply parser on any body, the bound on what is spoken of it, and
// the request body built around the same bytes as a phrase. A reply gives a text or is refused
// with std::runtime_error; the request is always JSON that carries the phrase's target and key.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "outside_text_checks.h"
#include "platform/net/translation_http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace net = mavu::platform::net;
    using mavu::fuzz::require;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const std::string text = net::parse_translation_reply(body);
        require(!text.empty());
        mavu::fuzz::check_bounded(text, 500);
    } catch (const std::runtime_error&) {
    }
    const auto request =
        nlohmann::json::parse(net::translation_request_body("uk", std::string(body), "k-1"));
    require(request.at("target") == "uk" && request.at("source") == "en");
    require(request.at("api_key") == "k-1" && request.at("q").is_string());
    return 0;
}
