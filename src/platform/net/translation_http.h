#pragma once
// Translation over LibreTranslate's interface: POST /translate with a JSON object (q, source,
// target, format, and api_key when the service wants one), answered by {"translatedText": ...}.

#include <string>
#include <string_view>

#include "platform/logger.h"
#include "platform/online_services.h"

namespace mavu::platform::net {

/// The request body: the phrase from English into the language with the given code, as plain
/// text; the key only when it is not empty.
std::string translation_request_body(const std::string& code, const std::string& phrase,
                                     const std::string& api_key);

/// The translated text of a reply body. Throws std::runtime_error when the body is not JSON,
/// carries the service's "error" text, or has no translated text (an empty translation
/// included).
std::string parse_translation_reply(std::string_view body);

}  // namespace mavu::platform::net
