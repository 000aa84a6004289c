#pragma once
// Encyclopedia answers from Wikipedia's public interface: its search API finds the article for
// a free-text query, then the REST page summary gives the article's summary, whose first
// sentence is the spoken answer.

#include <string>
#include <string_view>

#include "platform/net/http.h"
#include "platform/online_services.h"

namespace mavu::platform::net {

/// The search API's address for the query (one best match, titles only).
std::string wikipedia_search_address(const std::string& host, std::string_view query);
/// The title of the best match. Throws std::runtime_error when nothing matches or the body is
/// not the search API's answer.
std::string parse_wikipedia_search(std::string_view body);

/// The REST page summary's address for the title.
std::string wikipedia_summary_address(const std::string& host, std::string_view title);
/// The summary and its first sentence. Throws std::runtime_error for a disambiguation page
/// (an ambiguous title), an empty summary or a body that is not a summary.
Article parse_wikipedia_summary(std::string_view body);

/// The first sentence of a summary: up to the first full stop, question or exclamation mark
/// that ends a sentence. Stops inside brackets and after initials or the usual short forms
/// ("Mr.", "St.", "c.") do not count. The whole text when no sentence ends.
std::string first_sentence(std::string_view text);

struct WikipediaConfig {
    /// Wikipedia in English, or a copy of its interface.
    std::string host;
    HttpLimits limits;
};

class WikipediaHttp final : public Encyclopedia {
  public:
    explicit WikipediaHttp(WikipediaConfig config) : m_config(std::move(config)) {}
    /// Two requests: the search for the best match, then its summary. Throws
    /// std::runtime_error when there is nothing to look up, nothing matches, the title is
    /// ambiguous, or a request or reply fails. Safe from several threads.
    Article lookup(const std::string& query) override;

  private:
    std::string get(const std::string& url, const char* what);
    WikipediaConfig m_config;
};

}  // namespace mavu::platform::net
