#include "platform/net/http_curl.h"

#include <array>
#include <mutex>

namespace mavu::platform::net {
namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the redirect rule remembers across the hops of one handle. libcurl's own redirect
// protocol list covers an https start; a start on http that went up to https must not come
// back down, and a request with a secret must not leave its first origin, which only a check
// before each request can see.
struct HopState {
    CURL* curl = nullptr;
    Secret secret = Secret::None;
    std::string first_url;
    std::string last_url;
    const char* refusal = nullptr;
};

int check_hop(void* data, char*, char*, int, int) {
    auto* state = static_cast<HopState*>(data);
    char* url = nullptr;
    curl_easy_getinfo(state->curl, CURLINFO_EFFECTIVE_URL, &url);
    const std::string now = url ? url : "";
    if (state->last_url.empty()) state->first_url = now;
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

HopState* hop_state(CURL* curl) {
    char* data = nullptr;
    curl_easy_getinfo(curl, CURLINFO_PRIVATE, &data);
    return reinterpret_cast<HopState*>(data);
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Sink {
    std::string body;
    std::size_t cap = 0;
    bool too_large = false;
    bool keep = true;
    bool stopped = false;
};

size_t keep_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (!sink->keep) {
        sink->stopped = true;
        return 0;  // the answer is there; libcurl ends the transfer with a write error
    }
    if (n > sink->cap - sink->body.size()) {
        sink->too_large = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    sink->body.append(data, n);
    return n;
}

HttpFailure failure_of(CURLcode code, bool too_large, bool refused, bool redirected) {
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
    curl_easy_setopt(c, CURLOPT_PRIVATE, state);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, check_hop);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, state);

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
                     scheme_of(url) == "https" ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, limits.max_redirects > 0 ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.timeout_ms);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_bytes));
    // Time-outs from a worker thread must not use signals.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mavu");
    return handle;
}

HttpResponse http_request(const HttpRequest& request) {
    CurlHandle handle = make_curl_handle(request.url, request.limits, request.secret);
    CURL* c = handle.get();
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const auto& h : request.headers) {
        curl_slist* grown = curl_slist_append(headers.get(), h.c_str());
        if (!grown) throw HttpError(HttpFailure::Other, "cannot prepare the request headers");
        (void)headers.release();
        headers.reset(grown);
    }
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else if (request.method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    Sink sink;
    sink.cap = request.limits.max_body_bytes;
    sink.keep = request.keep_body;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keep_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    std::array<char, CURL_ERROR_SIZE> error{};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error.data());

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.stopped)) {
        const char* refusal = redirect_refusal(c);
        const std::string scheme = scheme_of(request.url);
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
    if (type) response.content_type = type;
    response.body = std::move(sink.body);
    return response;
}

}  // namespace mavu::platform::net
