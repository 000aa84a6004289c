#pragma once
// Translation over LibreTranslate's interface: POST /translate with a JSON object (q, source,
// target, format, and api_key when the service wants one), answered by {"translatedText": ...}.

#include <string>
#include <string_view>

#include "platform/net/http.h"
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

struct TranslationConfig {
    /// The service; the request goes to host + "/translate".
    std::string host;
    /// Sent in the body when not empty; never written to a log or an error text, and never
    /// sent on to another origin by a redirect (such a redirect fails the request).
    std::string api_key;
    HttpLimits limits;
};

class TranslatorHttp final : public Translator {
  public:
    explicit TranslatorHttp(TranslationConfig config) : m_config(std::move(config)) {}
    /// One request, bounded by the configured limits. Throws std::runtime_error naming what
    /// went wrong (no answer, an error status with the service's own error text, a reply
    /// without a translation). The service's text is quoted as it is, a key it repeats too:
    /// the log, the terminal and the window mask kept secrets (secrets::masked). Safe from
    /// several threads.
    std::string translate(const std::string& code, const std::string& phrase) override;

  private:
    TranslationConfig m_config;
};

}  // namespace mavu::platform::net
