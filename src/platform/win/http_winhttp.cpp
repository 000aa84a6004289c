// The shared HTTP helper's exchange on Windows, through WinHTTP: the system's certificate store
// and proxy settings, with the helper's own limits. Redirects are followed here, not by
// WinHTTP, so that each hop can be held to the redirect rule before anything is sent to it.

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/net/http.h"
#include "platform/win/system_error.h"
#include "platform/win/utf16.h"

namespace mavu::platform::net {
namespace {

using Clock = std::chrono::steady_clock;

struct HandleCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

HttpFailure failure_of(DWORD error) {
    switch (error) {
        // Some WinHTTPs (wine's) pass the socket's own error on.
        case WSAECONNREFUSED:
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR:
            return HttpFailure::Connect;
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:
            return HttpFailure::Timeout;
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return HttpFailure::Reset;
        default:
            return HttpFailure::Other;
    }
}

[[noreturn]] void fail(const char* step) {
    const DWORD error = GetLastError();
    if (failure_of(error) == HttpFailure::Timeout)
        throw HttpError(HttpFailure::Timeout, "the request timed out");
    throw HttpError(failure_of(error),
                    std::string(step) + ": " + win::system_message(error, L"winhttp.dll"));
}

// What is left of the request's whole time, as WinHTTP's per-step time-out; a stall limit
// shortens each step to itself.
class Deadline {
  public:
    explicit Deadline(const HttpLimits& limits)
        : m_end(Clock::now() + std::chrono::milliseconds(limits.timeout_ms)),
          m_connect_ms(limits.connect_timeout_ms),
          m_stall_ms(limits.stall_ms) {}
    int remaining_ms() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_end - Clock::now()).count();
        if (left <= 0) throw HttpError(HttpFailure::Timeout, "the request timed out");
        return static_cast<int>(left);
    }
    void apply(HINTERNET request) const {
        int left = remaining_ms();
        const int connect = static_cast<int>(std::min<long>(m_connect_ms, left));
        if (m_stall_ms > 0) left = static_cast<int>(std::min<long>(m_stall_ms, left));
        DWORD for_reply = static_cast<DWORD>(left);
        // The wait for the reply's headers has a time-out of its own.
        if (!WinHttpSetTimeouts(request, connect, connect, left, left) ||
            !WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &for_reply,
                              sizeof for_reply))
            fail("cannot set the time-outs");
    }

  private:
    Clock::time_point m_end;
    long m_connect_ms;
    long m_stall_ms;
};

struct Address {
    std::wstring host;
    std::wstring path;  // path and query
    INTERNET_PORT port = 0;
    bool secure = false;
};

Address address_of(const std::string& url) {
    const std::wstring wide = win::utf16_of(url);
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts))
        throw HttpError(HttpFailure::Other, "the address cannot be read");
    Address a;
    a.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    a.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The fragment stays with the client, as every HTTP client keeps it.
    std::wstring extra(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    a.path += extra.substr(0, extra.find(L'#'));
    if (a.path.empty()) a.path = L"/";
    a.port = parts.nPort;
    a.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return a;
}

std::wstring header_text(HINTERNET request, DWORD which) {
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &bytes, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    text.resize(bytes / sizeof(wchar_t));
    return text;
}

// The session every request shares, for the life of the program: the system's proxy settings
// (found automatically where the system can), and connections kept open between requests to
// the same server. WinHTTP's sessions are safe from several threads.
HINTERNET shared_session() {
    static const Handle session = [] {
        HINTERNET s = WinHttpOpen(L"Mavu", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        // Before Windows 8.1 there is no automatic proxy; the configured one is the next best.
        if (!s)
            s = WinHttpOpen(L"Mavu", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
        return Handle(s);
    }();
    if (!session) fail("cannot start WinHTTP");
    return session.get();
}

struct Hop {
    HttpResponse response;
    std::string location;  // set for a 3xx with a Location
    bool stopped = false;  // the streaming caller asked to stop
};

// Pieces of a streamed upload: progress is told after each.
constexpr std::size_t k_piece = 256 * 1024;

// Sends the body in pieces, telling progress as they go; false when it asked to stop.
bool send_in_pieces(HINTERNET r, const std::string& body, const HttpProgress& progress,
                    const Deadline& deadline) {
    for (std::size_t at = 0; at < body.size();) {
        deadline.apply(r);
        const auto piece = static_cast<DWORD>(std::min(k_piece, body.size() - at));
        DWORD written = 0;
        // A server may answer before it has taken the whole body (an error status, say) and
        // close the connection: its answer is then read like any other.
        if (!WinHttpWriteData(r, body.data() + at, piece, &written)) return true;
        at += written;
        if (progress.sent && !progress.sent(at)) return false;
    }
    return true;
}

// One request to one address, without following redirects. With progress, the body of an
// answer that is not followed elsewhere is handed over as it comes instead of kept.
Hop exchange(HINTERNET session, const std::string& method, const std::string& url,
             const HttpRequest& request, bool send_body, const Deadline& deadline,
             const HttpProgress* progress) {
    const Address a = address_of(url);
    Handle connection(WinHttpConnect(session, a.host.c_str(), a.port, 0));
    if (!connection) fail("cannot prepare the connection");
    const std::wstring verb = win::utf16_of(method);
    Handle handle(WinHttpOpenRequest(connection.get(), verb.c_str(), a.path.c_str(), nullptr,
                                     WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                     a.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle) fail("cannot prepare the request");
    HINTERNET r = handle.get();
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (!WinHttpSetOption(r, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never))
        fail("cannot turn off redirects");
    if (progress) {
        // A streamed exchange may be ended early: its connection must then close, not be
        // drained to the body's end for the next request.
        DWORD no_keep_alive = WINHTTP_DISABLE_KEEP_ALIVE;
        if (!WinHttpSetOption(r, WINHTTP_OPTION_DISABLE_FEATURE, &no_keep_alive,
                              sizeof no_keep_alive))
            fail("cannot prepare the request");
    }
    deadline.apply(r);

    std::wstring headers;
    for (const auto& h : request.headers) headers += win::utf16_of(h) + L"\r\n";
    const std::string& body = send_body ? request.body : std::string();
    // A streamed body goes after the head, in pieces; any other with it.
    const bool pieces = progress && !body.empty();
    if (!WinHttpSendRequest(
            r, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
            static_cast<DWORD>(headers.size()),
            body.empty() || pieces ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()),
            pieces ? 0 : static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0))
        fail("the request could not be sent");
    Hop hop;
    if (pieces && !send_in_pieces(r, body, *progress, deadline)) {
        hop.stopped = true;
        return hop;
    }
    deadline.apply(r);
    if (!WinHttpReceiveResponse(r, nullptr)) fail("no reply came");
    DWORD length = 0;
    DWORD length_size = sizeof length;
    const bool length_known = WinHttpQueryHeaders(
        r, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
        &length, &length_size, WINHTTP_NO_HEADER_INDEX);

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(r, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        fail("the reply has no status");
    hop.response.status = static_cast<long>(status);
    hop.response.content_type = win::utf8_of(header_text(r, WINHTTP_QUERY_CONTENT_TYPE));
    if (status >= 300 && status < 400)
        hop.location = win::utf8_of(header_text(r, WINHTTP_QUERY_LOCATION));

    if (!request.keep_body && !progress) {
        // Wait for the first bytes of the body (or its end), and keep none.
        deadline.apply(r);
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(r, &available)) fail("the reply broke off");
        return hop;
    }
    const bool followed = !hop.location.empty() && request.limits.max_redirects > 0;
    const bool streamed = progress && !followed;
    const std::size_t cap = request.limits.max_body_bytes;
    std::string& kept = hop.response.body;
    std::size_t received = 0;
    for (;;) {
        deadline.apply(r);
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(r, &available)) fail("the reply broke off");
        if (available == 0) break;
        if (available > cap - received)
            throw HttpError(HttpFailure::TooLarge, "the reply is larger than allowed");
        const std::size_t at = streamed ? 0 : kept.size();
        kept.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(r, kept.data() + at, available, &read)) fail("the reply broke off");
        kept.resize(at + read);
        received += read;
        if (streamed && progress->received &&
            !progress->received(std::string_view(kept.data(), read))) {
            hop.stopped = true;
            break;
        }
    }
    // A body that ends before its stated length was cut off, not complete.
    if (!hop.stopped && length_known && method != "HEAD" && received < length)
        throw HttpError(HttpFailure::Reset, "the reply broke off");
    if (streamed) kept.clear();
    return hop;
}

}  // namespace

namespace {

HttpResponse follow(const HttpRequest& request, const HttpProgress* progress) {
    const std::string scheme = scheme_of(request.url);
    if (scheme != "http" && scheme != "https")
        throw HttpError(HttpFailure::Other, "only http and https addresses are asked for");
    const Deadline deadline(request.limits);
    HINTERNET session = shared_session();

    std::string method = request.method;
    bool send_body = method == "POST";
    std::string url = request.url;
    for (long redirects = 0;; ++redirects) {
        Hop hop = exchange(session, method, url, request, send_body, deadline, progress);
        const long status = hop.response.status;
        if (hop.stopped || hop.location.empty() || request.limits.max_redirects == 0)
            return hop.response;
        if (redirects >= request.limits.max_redirects)
            throw HttpError(HttpFailure::Redirect, "too many redirects");
        const std::string next = resolve_location(url, hop.location);
        if (!redirect_allowed(url, next))
            throw HttpError(HttpFailure::Redirect, "a redirect left the allowed schemes");
        if (request.secret == Secret::Held && !same_origin(request.url, next))
            throw HttpError(HttpFailure::Redirect,
                            "a redirect led a request with a key to another host");
        // 307 and 308 repeat the request as it was; the others ask for the new address.
        if (status != 307 && status != 308 && method != "HEAD") {
            method = "GET";
            send_body = false;
        }
        url = next;
    }
}

}  // namespace

HttpResponse http_request(const HttpRequest& request) {
    return follow(request, nullptr);
}

long http_stream(const HttpRequest& request, const HttpProgress& progress) {
    return follow(request, &progress).status;
}

}  // namespace mavu::platform::net
