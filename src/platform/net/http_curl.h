#pragma once
// The libcurl side of the shared HTTP helper: the easy handle every exchange on Linux is made
// with, carrying every rule of http.h. Clients use http.h; the handle is open for tests that
// must trust a certificate of their own. It is built as a module of its own
// (libmavu_http_curl.so), which the program opens at its first request: libcurl and its TLS
// libraries cost about 5 MB of memory that a run asking no outside service never needs.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "platform/net/http.h"

namespace mavu::platform::net {

/// A libcurl easy handle with the safety options of http.h set (time-outs, protocols, the
/// redirect rule, CURLOPT_MAXFILESIZE from max_body_bytes, no signals). The caller adds its own
/// callbacks; its write callback must still stop at max_body_bytes, since a body without a
/// stated length is not capped by libcurl. The handle's CURLOPT_PRIVATE and
/// CURLOPT_PREREQFUNCTION belong to the redirect rule and must not be changed. With
/// Secret::Held the handle follows no redirect out of the first address's origin.
struct CurlDeleter {
    void operator()(CURL* curl) const;
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
CurlHandle make_curl_handle(const std::string& url, const HttpLimits& limits,
                            Secret secret = Secret::None);

/// Why the redirect rule stopped a transfer on a handle of make_curl_handle(); nullptr when it
/// did not.
const char* redirect_refusal(CURL* handle);

/// http_request and http_stream over libcurl; the program reaches them through the module.
HttpResponse curl_http_request(const HttpRequest& request);
long curl_http_stream(const HttpRequest& request, const HttpProgress& progress);

/// What the module hands the program that opens it.
struct CurlExchange {
    HttpResponse (*request)(const HttpRequest&);
    long (*stream)(const HttpRequest&, const HttpProgress&);
};

}  // namespace mavu::platform::net

/// The module's one entry point, looked up by name; the number changes with CurlExchange.
extern "C" const mavu::platform::net::CurlExchange* mavu_curl_exchange_v1();
