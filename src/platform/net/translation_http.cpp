/*
 * Translates an English phrase with one JSON POST and returns the translated text. The request
 * body and the reply are handled by free functions that need no network, while translate() adds
 * the address, limits and secret mark between them. Transport errors, error statuses and unusable
 * replies all become std::runtime_error with the same "translation: " prefix.
 */
#include "platform/net/translation_http.h"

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
    nlohmann::json json;
    try {
        json = parse_json(body);
    } catch (const std::exception&) {
        throw std::runtime_error("translation: the reply is not a JSON object");
    }
    if (!json.is_object()) throw std::runtime_error("translation: the reply is not a JSON object");
    const auto error = json.find("error");
    // An "error" field wins even when a translation is present. One that is not a string is quoted
    // as JSON, so {"error": {"code": 5}} gives the text {"code":5}.
    if (error != json.end())
        throw std::runtime_error("translation: " +
                                 (error->is_string() ? error->get<std::string>() : error->dump()));
    const auto text = json.find("translatedText");
    if (text == json.end() || !text->is_string() || text->get<std::string>().empty())
        throw std::runtime_error("translation: the reply has no translated text");
    return text->get<std::string>();
}

std::string TranslatorHttp::translate(const std::string& code, const std::string& phrase) {
    HttpRequest request;
    request.method = "POST";
    request.url = m_config.host + "/translate";
    request.headers = {"Content-Type: application/json", "Accept: application/json"};
    request.body = translation_request_body(code, phrase, m_config.api_key);
    request.limits = m_config.limits;
    // The key travels in the body, where the HTTP layer cannot be expected to spot it, so the
    // request is marked explicitly.
    request.secret = m_config.api_key.empty() ? Secret::None : Secret::Held;
    HttpResponse response;
    try {
        response = http_request(request);
    } catch (const HttpError& e) {
        throw std::runtime_error(std::string("translation: ") + e.what());
    }
    // Statuses below 400 go on to the parser, which rejects a body without a translation.
    if (response.status >= 400) {
        // The service explains a refusal in its "error" field; keep that. Should it repeat the
        // key, the log and the window mask it (secrets::masked), as they mask every text.
        std::string why = "HTTP " + std::to_string(response.status);
        // A body that is not JSON, such as a proxy's HTML page, must not hide the status, so the
        // parse error is dropped and "HTTP 502" alone is reported.
        try {
            const auto json = parse_json(response.body);
            if (json.is_object() && json.contains("error") && json["error"].is_string())
                why += ": " + json["error"].get<std::string>();
        } catch (const std::exception&) {
        }
        throw std::runtime_error("translation: " + why);
    }
    return parse_translation_reply(response.body);
}

}  // namespace mavu::platform::net
