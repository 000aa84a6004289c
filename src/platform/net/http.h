#pragma once
// The one way this program talks HTTP to an outside service. Every request is bounded: a
// connect and a total time-out, a cap on the body it will keep, a limited number of redirects
// that never go from https down to plain http, and only http and https at all. Replies that are
// JSON are parsed with a bound on their nesting, so a hostile reply cannot exhaust the stack.
// The exchange itself is each system's own: libcurl on Linux (http_curl.cpp), WinHTTP on
// Windows (platform/win/http_winhttp.cpp).

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mavu::platform::net {

struct HttpLimits {
    /// Longest wait for the connection to be made.
    long connect_timeout_ms = 5000;
    /// Longest wait for the whole exchange, connection and redirects included.
    long timeout_ms = 10000;
    /// Largest body kept; a longer one fails the request with HttpFailure::TooLarge.
    std::size_t max_body_bytes = 2 * 1024 * 1024;
    /// Redirects followed; 0 follows none (a 3xx is then returned as it came).
    long max_redirects = 5;
    /// A transfer that moves no byte for this long fails with HttpFailure::Timeout; 0: only
    /// the time-outs above apply.
    long stall_ms = 0;
};

/// Whether a request holds what only the service it is sent to may see: an API key in its body
/// or headers. Such a request follows a redirect only within its origin (scheme, host and
/// port): a POST body is sent again on a 307 or 308, to whatever host the answer names.
enum class Secret { None, Held };

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    /// "Name: value"
    std::vector<std::string> headers;
    /// Sent when method is "POST".
    std::string body;
    HttpLimits limits;
    /// Secret::Held when the headers or the body carry a key.
    Secret secret = Secret::None;
    /// false: the exchange ends as soon as the head and the first bytes of the body (or its
    /// end) have come, and the body is not kept. A probe asks only whether a page answers.
    bool keep_body = true;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    std::string content_type;
};

enum class HttpFailure { Connect, Timeout, TooLarge, Redirect, Reset, Other };

/// A request that did not end with a reply. The message names what went wrong, never the
/// address asked for (it may carry a key).
class HttpError : public std::runtime_error {
  public:
    HttpError(HttpFailure kind, const std::string& message)
        : std::runtime_error(message), m_kind(kind) {}
    HttpFailure kind() const { return m_kind; }

  private:
    HttpFailure m_kind;
};

/// One exchange, blocking for at most the request's time-out. Error statuses (4xx, 5xx) are
/// replies and come back in HttpResponse::status; only a failed exchange throws HttpError.
/// Safe from several threads at once.
HttpResponse http_request(const HttpRequest& request);

/// What a streamed exchange tells its caller as it goes. Either may return false to end the
/// exchange there; it then ends without an error. Either may be empty.
struct HttpProgress {
    /// A piece of the body as it arrives.
    std::function<bool(std::string_view piece)> received;
    /// How many bytes of the request's body have been sent so far.
    std::function<bool(std::size_t sent)> sent;
};

/// One exchange like http_request whose body is handed to progress as it arrives instead of
/// being kept (max_body_bytes still bounds it); for measuring, not for reading. Returns the
/// status; with redirects followed, only the last answer's body is handed over.
long http_stream(const HttpRequest& request, const HttpProgress& progress);

/// Parses a JSON text whose arrays and objects nest at most max_depth deep; deeper text is
/// refused before the parser sees it. Throws std::runtime_error for deep or malformed text.
nlohmann::json parse_json(std::string_view body, int max_depth = 32);

/// The address's scheme in lower case ("https"); empty when it has none.
std::string scheme_of(std::string_view url);

/// Where a redirect's Location leads from the address that answered it: an absolute address as
/// it is, "//host/path" on the same scheme, "/path" on the same origin, anything else relative
/// to the answering address's folder (its query and fragment dropped). Transports that follow
/// redirects themselves use it; empty when the answering address cannot be read.
std::string resolve_location(std::string_view from_url, std::string_view location);

/// Whether a redirect from one address to the next keeps to the rule: from https only to
/// https, from http to http or https, and never to another scheme.
bool redirect_allowed(std::string_view from_url, std::string_view to_url);

/// Whether two addresses have the same origin: scheme and host (both without regard to case)
/// and port (the scheme's own when none is written). False when either cannot be read.
bool same_origin(std::string_view a, std::string_view b);

}  // namespace mavu::platform::net
