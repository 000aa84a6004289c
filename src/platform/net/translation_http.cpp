#include "platform/net/translation_http.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace mavu::platform::net {

std::string translation_request_body(const std::string& code, const std::string& phrase,
                                     const std::string& api_key) {
    nlohmann::json body = {{"q", phrase}, {"source", "en"}, {"target", code}, {"format", "text"}};
    if (!api_key.empty()) body["api_key"] = api_key;
    // Text that is not UTF-8 is replaced rather than refused: the phrase comes from a recogniser.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string parse_translation_reply(std::string_view body) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) throw std::runtime_error("translation: the reply is not a JSON object");
    const auto error = json.find("error");
    if (error != json.end())
        throw std::runtime_error("translation: " +
                                 (error->is_string() ? error->get<std::string>() : error->dump()));
    const auto text = json.find("translatedText");
    if (text == json.end() || !text->is_string() || text->get<std::string>().empty())
        throw std::runtime_error("translation: the reply has no translated text");
    return text->get<std::string>();
}

}  // namespace mavu::platform::net
