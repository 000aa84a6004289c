#pragma once
// The libcurl side of the shared HTTP helper: the easy handle every exchange on Linux is made
// with, carrying every rule of http.h. Clients use http.h; the handle is open for tests that
// must trust a certificate of their own.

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

}  // namespace mavu::platform::net
