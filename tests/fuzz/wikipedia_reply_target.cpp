// Fuzz target: the encyclopedia's two reply parsers, the first-sentence rule and the bounds on
// what is shown and spoken, on any body. A title from the search answer must stay one segment
// of the summary's address.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "outside_text_checks.h"
#include "platform/net/wikipedia_http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace net = mavu::platform::net;
    using mavu::fuzz::require;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const std::string title = net::parse_wikipedia_search(body);
        require(!title.empty());
        const std::string start = "https://w.example/api/rest_v1/page/summary/";
        const std::string address = net::wikipedia_summary_address("https://w.example", title);
        require(address.starts_with(start));
        const std::string segment = address.substr(start.size());
        require(segment.find_first_of("/?#") == std::string::npos);
        require(segment != "." && segment != "..");
    } catch (const std::runtime_error&) {
    }
    try {
        const auto article = net::parse_wikipedia_summary(body);
        require(!article.summary.empty());
        require(article.summary.starts_with(article.first_sentence));
        mavu::fuzz::check_bounded(article.summary, 1200);
        mavu::fuzz::check_bounded(article.first_sentence, 600);
    } catch (const std::runtime_error&) {
    }
    require(body.starts_with(net::first_sentence(body)));
    mavu::fuzz::check_bounded(body, 20);
    return 0;
}
