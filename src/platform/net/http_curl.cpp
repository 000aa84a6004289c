/*
 * Runs one HTTP exchange on a libcurl easy handle, and either collects the reply, streams it to a
 * caller or stops at its first body bytes. make_curl_handle() sets the limits and the redirect
 * rule, then exchange() adds the request and the callbacks, performs the transfer and turns the
 * outcome into a response or an HttpError. A callback can only tell libcurl to go on or stop, so
 * the reason for a stop is left in Sink or HopState and read once the transfer has ended. The
 * handle carries its HopState as private data, and CurlDeleter frees both.
 */
#include "platform/net/http_curl.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace mavu::platform::net {
namespace {

void init_curl_once() {
    // Concurrent first requests wait here until the one global initialisation is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the redirect rule remembers across the hops of one handle. libcurl's own redirect
// protocol list covers an https start; a start on http that went up to https must not come
// back down, and a request with a secret must not leave its first origin, which only a check
// before each request can see.
struct HopState {
    // Not owned: the handle owns this state. The callback gets only the state pointer and needs
    // the handle to ask for the current address.
    CURL* curl = nullptr;
    Secret secret = Secret::None;
    std::string first_url;
    std::string last_url;
    // Points at a string literal, so it is never freed and stays valid after the handle is gone;
    // null means nothing was refused.
    const char* refusal = nullptr;
};

// libcurl calls this once a connection is ready but before the request is sent on it, so an abort
// here keeps the headers and the key from the refused host.
int check_hop(void* data, char*, char*, int, int) {
    auto* state = static_cast<HopState*>(data);
    char* url = nullptr;
    curl_easy_getinfo(state->curl, CURLINFO_EFFECTIVE_URL, &url);
    const std::string now = url ? url : "";
    if (state->last_url.empty()) state->first_url = now;
    // The first hop has nothing to be compared with, and a repeat of the same address is no
    // redirect.
    if (!state->last_url.empty() && now != state->last_url) {
        if (!redirect_allowed(state->last_url, now))
            state->refusal = "a redirect left the allowed schemes";
        else if (state->secret == Secret::Held && !same_origin(state->first_url, now))
            state->refusal = "a redirect led a request with a key to another host";
        if (state->refusal) return CURL_PREREQFUNC_ABORT;
    }
    state->last_url = now;
    return CURL_PREREQFUNC_OK;
}

// CURLINFO_PRIVATE hands the pointer back as char*, so the cast only restores the type
// make_curl_handle() stored.
HopState* hop_state(CURL* curl) {
    char* data = nullptr;
    curl_easy_getinfo(curl, CURLINFO_PRIVATE, &data);
    return reinterpret_cast<HopState*>(data);
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Where the body goes: kept, handed to a streaming caller, or (for a probe) nowhere, the
// transfer ending at its first bytes.
struct Sink {
    std::string body;
    std::size_t cap = 0;
    // Never exceeds cap, which take_body() relies on when it subtracts the two.
    std::size_t received = 0;
    bool keep = true;
    const HttpProgress* progress = nullptr;
    bool too_large = false;
    bool stopped = false;
};

// A callback's 0 ends the transfer with CURLE_WRITE_ERROR, which `stopped` tells apart.
size_t take_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // The probe case: the arrival of a body proves there is an answer, so the rest is not fetched.
    if (!sink->keep && !sink->progress) {
        sink->stopped = true;
        return 0;
    }
    // Comparing with the room left cannot wrap, while received + n could. With a cap of 100 and 90
    // received, a piece of 10 is taken and one of 11 is refused whole.
    if (n > sink->cap - sink->received) {
        sink->too_large = true;
        return 0;
    }
    sink->received += n;
    if (sink->progress) {
        // The piece is a view into libcurl's buffer, valid only during this call. Without a
        // received callback the bytes still count towards the cap and are then dropped.
        if (sink->progress->received && !sink->progress->received({data, n})) {
            sink->stopped = true;
            return 0;
        }
        return n;
    }
    sink->body.append(data, n);
    return n;
}

// `sent` is the running total, not the step since the last call, and libcurl also calls this when
// nothing has moved, so the same figure can come twice. It is installed only when sink->progress
// is set.
int tell_sent(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* sink = static_cast<Sink*>(user);
    if (sink->progress->sent && !sink->progress->sent(static_cast<std::size_t>(sent))) {
        sink->stopped = true;
        return 1;  // CURLE_ABORTED_BY_CALLBACK
    }
    return 0;
}

HttpFailure failure_of(CURLcode code, bool too_large, bool refused, bool redirected) {
    // The two flags come before the code: a stop by one of our callbacks reaches the switch as a
    // write error or a callback abort, which would become Other.
    if (too_large) return HttpFailure::TooLarge;
    if (refused) return HttpFailure::Redirect;
    // The first address was http or https; a scheme refused later came from a redirect.
    if (code == CURLE_UNSUPPORTED_PROTOCOL && redirected) return HttpFailure::Redirect;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        // libcurl reports this itself when the stated length is over the limit; a body without one
        // is caught by take_body().
        case CURLE_FILESIZE_EXCEEDED:
            return HttpFailure::TooLarge;
        case CURLE_TOO_MANY_REDIRECTS:
            return HttpFailure::Redirect;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return HttpFailure::Reset;
        default:
            return HttpFailure::Other;
    }
}

}  // namespace

const char* redirect_refusal(CURL* handle) {
    const HopState* state = hop_state(handle);
    return state ? state->refusal : nullptr;
}

void CurlDeleter::operator()(CURL* curl) const {
    if (!curl) return;
    // Read the state before the cleanup, since the handle cannot be asked afterwards, and delete
    // it after, since the handle refers to it until then.
    HopState* state = hop_state(curl);
    curl_easy_cleanup(curl);
    delete state;
}

CurlHandle make_curl_handle(const std::string& url, const HttpLimits& limits, Secret secret) {
    init_curl_once();
    CurlHandle handle(curl_easy_init());
    if (!handle) throw HttpError(HttpFailure::Other, "cannot prepare an HTTP request");
    CURL* c = handle.get();
    auto* state = new HopState{c, secret, {}, {}, nullptr};
    // From here on CurlDeleter finds the state through the handle and frees it with it.
    curl_easy_setopt(c, CURLOPT_PRIVATE, state);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, check_hop);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, state);

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
                     scheme_of(url) == "https" ? "https" : "http,https");
    // With no redirects allowed, a 3xx reply is returned as an ordinary response with its status,
    // not reported as a failure.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, limits.max_redirects > 0 ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.timeout_ms);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_bytes));
    if (limits.stall_ms > 0) {
        // Fewer than one byte a second for that many seconds.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // libcurl takes whole seconds here, so the time is rounded up: 1500 ms gives 2, 1000 ms
        // gives 1.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, (limits.stall_ms + 999) / 1000));
    }
    // Time-outs from a worker thread must not use signals.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mavu");
    return handle;
}

namespace {

HttpResponse exchange(const HttpRequest& request, Sink& sink) {
    CurlHandle handle = make_curl_handle(request.url, request.limits, request.secret);
    CURL* c = handle.get();
    // libcurl keeps the pointer and does not copy the list, so the list must live until the
    // transfer has ended.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    std::vector<std::string> lines = request.headers;
    // No "Expect: 100-continue" round trip before a large body: the services answer at once.
    if (request.method == "POST") lines.push_back("Expect:");
    for (const auto& h : lines) {
        // Appending to a non-empty list returns the same head, so the old pointer is released
        // before the reset, which would otherwise free the list it takes over. On null the old
        // list is untouched and still owned by `headers`.
        curl_slist* grown = curl_slist_append(headers.get(), h.c_str());
        if (!grown) throw HttpError(HttpFailure::Other, "cannot prepare the request headers");
        (void)headers.release();
        headers.reset(grown);
    }
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
        // The size must be set before the body: CURLOPT_COPYPOSTFIELDS copies that many bytes, and
        // without it would stop at the first zero byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        // A streamed body is large and lives as long as the exchange: not copied.
        curl_easy_setopt(c, sink.progress ? CURLOPT_POSTFIELDS : CURLOPT_COPYPOSTFIELDS,
                         request.body.c_str());
    } else if (request.method == "HEAD") {
        // Changing only the method word to HEAD would leave libcurl waiting for a body that never
        // comes.
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
        // Changes the method word only; request.body is sent for POST alone.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    sink.cap = request.limits.max_body_bytes;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (sink.progress) {
        // The progress callback is off by default; without this line tell_sent() would not be
        // called.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, tell_sent);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
        curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024);
        curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024);
    }
    // Zero-filled, so an empty first character later means libcurl wrote no detail.
    std::array<char, CURL_ERROR_SIZE> error{};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error.data());

    const CURLcode code = curl_easy_perform(c);
    // A stop we asked for counts as success only if it is what ended the transfer; a time-out
    // after the flag was set is still an error. A probe answered 200 ends with CURLE_WRITE_ERROR
    // here and returns 200.
    const bool stopped =
        sink.stopped && (code == CURLE_WRITE_ERROR || code == CURLE_ABORTED_BY_CALLBACK);
    if (code != CURLE_OK && !stopped) {
        const char* refusal = redirect_refusal(c);
        const std::string scheme = scheme_of(request.url);
        // Tells failure_of() that a refused scheme must come from a redirect; if the first address
        // was itself neither http nor https, the failure is Other.
        const bool web = scheme == "http" || scheme == "https";
        const HttpFailure kind = failure_of(code, sink.too_large, refusal != nullptr, web);
        std::string why = kind == HttpFailure::TooLarge ? "the reply is larger than allowed"
                          : refusal                     ? std::string(refusal)
                          : error[0]                    ? std::string(error.data())
                                                        : std::string(curl_easy_strerror(code));
        throw HttpError(kind, why);
    }
    HttpResponse response;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    char* type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    // Null when the reply named no type; the text belongs to the handle.
    if (type) response.content_type = type;
    // Empty for a stream or a probe, since take_body() appends in neither case.
    response.body = std::move(sink.body);
    return response;
}

}  // namespace

HttpResponse curl_http_request(const HttpRequest& request) {
    Sink sink;
    sink.keep = request.keep_body;
    return exchange(request, sink);
}

long curl_http_stream(const HttpRequest& request, const HttpProgress& progress) {
    Sink sink;
    // Borrowed until exchange() returns. A set progress takes precedence over `keep`, so the body
    // is never gathered.
    sink.progress = &progress;
    return exchange(request, sink).status;
}

}  // namespace mavu::platform::net
