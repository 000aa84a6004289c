/*
 * Answers a free-text query with the summary of the best matching Wikipedia article and its first
 * sentence. lookup() makes two requests in a fixed order, because the title found by the search
 * forms the address of the summary. Addresses, reply parsing and sentence splitting are free
 * functions without network access; get() does the transport for both steps. Any failure throws
 * std::runtime_error, so a failed search means that no summary is requested.
 */
#include "platform/net/wikipedia_http.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "base/url.h"
#include "base/words.h"

namespace mavu::platform::net {
namespace {

using namespace std::string_view_literals;

// Short forms that end with a full stop inside a sentence.
constexpr std::array k_short_forms = {"Mr"sv, "Mrs"sv,  "Ms"sv,  "Dr"sv,  "St"sv,  "Jr"sv,
                                      "Sr"sv, "Prof"sv, "vs"sv,  "etc"sv, "e.g"sv, "i.e"sv,
                                      "c"sv,  "ca"sv,   "b"sv,   "d"sv,   "no"sv,  "No"sv,
                                      "Mt"sv, "Ft"sv,   "Gen"sv, "Col"sv, "Lt"sv,  "Inc"sv};

// A parse error leaves the value null, which is not an object, so broken JSON and JSON of another
// kind end in the same exception.
nlohmann::json parse_object(std::string_view body, const char* what) {
    nlohmann::json json;
    try {
        json = parse_json(body);
    } catch (const std::exception&) {
    }
    if (!json.is_object())
        throw std::runtime_error(std::string("Wikipedia: the ") + what + " is not a JSON object");
    return json;
}

// A text field of an object; nullopt when it is missing or of another kind, which a broken or
// hostile answer may send (the JSON library's value() would throw its own type error).
std::optional<std::string> text_field(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The word that a full stop at `end` closes.
std::string_view word_before(std::string_view text, std::size_t end) {
    // Walks back to a blank, an opening round bracket or the start of the text. For the stop in
    // "(c. 1500" the word is "c", which the short forms contain.
    std::size_t start = end;
    while (start > 0 && !is_blank(text[start - 1]) && text[start - 1] != '(') --start;
    return text.substr(start, end - start);
}

bool closes_short_form(std::string_view text, std::size_t stop) {
    const auto word = word_before(text, stop);
    // A single capital letter is an initial ("J. R. R. Tolkien").
    if (word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z') return true;
    // The whole word must match, case included, and the entries lack their last stop. The inner
    // stop of "e.g." does not get here, because no blank follows it.
    return std::find(k_short_forms.begin(), k_short_forms.end(), word) != k_short_forms.end();
}

}  // namespace

std::string wikipedia_search_address(const std::string& host, std::string_view query) {
    return host +
           "/w/api.php?action=query&list=search&format=json&formatversion=2&srlimit=1"
           "&srprop=&srsearch=" +
           url_component(query);
}

std::string parse_wikipedia_search(std::string_view body) {
    const auto json = parse_object(body, "search answer");
    const auto error = json.find("error");
    // This comes before the look at the results so that the service's own reason is reported
    // instead of "no results".
    if (error != json.end() && error->is_object())
        throw std::runtime_error("Wikipedia: " + text_field(*error, "info").value_or("error"));
    const auto query = json.find("query");
    if (query == json.end() || !query->is_object())
        throw std::runtime_error("Wikipedia: the search answer has no results");
    const auto hits = query->find("search");
    if (hits == query->end() || !hits->is_array())
        throw std::runtime_error("Wikipedia: the search answer has no results");
    // An empty list is a valid answer that found nothing, so it gets a different text from a
    // malformed one.
    if (hits->empty()) throw std::runtime_error("Wikipedia: no article matches the query");
    const auto& first = (*hits)[0];
    if (!first.is_object() || !first.contains("title") || !first["title"].is_string() ||
        first["title"].get<std::string>().empty())
        throw std::runtime_error("Wikipedia: the best match has no title");
    return first["title"].get<std::string>();
}

std::string wikipedia_summary_address(const std::string& host, std::string_view title) {
    std::string name(title);
    // Article addresses use underscores for spaces: "Ada Lovelace" becomes "Ada_Lovelace".
    std::replace(name.begin(), name.end(), ' ', '_');
    return host + "/api/rest_v1/page/summary/" + url_path_segment(name);
}

Article parse_wikipedia_summary(std::string_view body) {
    const auto json = parse_object(body, "summary");
    // A missing "type" compares unequal and passes, so such a reply is judged by its "extract"
    // alone.
    if (text_field(json, "type") == "disambiguation")
        throw std::runtime_error("Wikipedia: \"" + text_field(json, "title").value_or("") +
                                 "\" may refer to several articles");
    const auto extract = json.find("extract");
    if (extract == json.end() || !extract->is_string() || extract->get<std::string>().empty())
        throw std::runtime_error("Wikipedia: the article has no summary");
    Article a;
    a.summary = extract->get<std::string>();
    a.first_sentence = first_sentence(a.summary);
    return a;
}

// In "Dr. Who (b. 1963) ran. He left." the stop after "Dr" closes a short form and the one after
// "b" lies inside brackets, so the result is "Dr. Who (b. 1963) ran." A stop as in "3.14" is
// passed over because no blank follows.
std::string first_sentence(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[') ++depth;
        // A stray closing bracket must not take the depth below 0, or the next opening one would
        // only bring it back to 0 and stops inside it would count.
        if ((c == ')' || c == ']') && depth > 0) --depth;
        if (depth > 0 || (c != '.' && c != '!' && c != '?')) continue;
        // A sentence ends where a stop is followed by a blank or the end of the text.
        const bool at_end = i + 1 == text.size();
        if (!at_end && !is_blank(text[i + 1])) continue;
        if (c == '.' && closes_short_form(text, i)) continue;
        return std::string(text.substr(0, i + 1));
    }
    // A bracket that is not closed also leads here, since it hides all later stops.
    return std::string(text);
}

std::string WikipediaHttp::get(const std::string& url, const char* what) {
    HttpRequest request;
    request.url = url;
    // Wikipedia asks every client to name itself.
    request.headers = {"Accept: application/json",
                       "User-Agent: Mavu/1.0 (desktop voice assistant)"};
    request.limits = m_config.limits;
    HttpResponse response;
    try {
        response = http_request(request);
    } catch (const HttpError& e) {
        throw std::runtime_error(std::string("Wikipedia: ") + e.what());
    }
    // A 404 gets its own text, completed by the caller's wording: "Wikipedia: no article of that
    // title".
    if (response.status == 404) throw std::runtime_error(std::string("Wikipedia: no ") + what);
    if (response.status != 200)
        throw std::runtime_error("Wikipedia: HTTP " + std::to_string(response.status));
    // The body is a member of a local, which a plain return would copy.
    return std::move(response.body);
}

Article WikipediaHttp::lookup(const std::string& query) {
    // A query of only spaces and tabs is refused before a request is made.
    if (query.find_first_not_of(" \t") == std::string::npos)
        throw std::runtime_error("Wikipedia: nothing to look up");
    const auto title =
        parse_wikipedia_search(get(wikipedia_search_address(m_config.host, query), "search"));
    return parse_wikipedia_summary(
        get(wikipedia_summary_address(m_config.host, title), "article of that title"));
}

}  // namespace mavu::platform::net
