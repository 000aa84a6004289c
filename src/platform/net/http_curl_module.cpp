// libmavu_http_curl.so: the libcurl exchange, opened by the program at its first request
// (platform/linux/http_module.cpp). Everything else in the module is hidden.

#include "platform/net/http_curl.h"

extern "C" __attribute__((visibility("default"))) const mavu::platform::net::CurlExchange*
mavu_curl_exchange_v1() {
    static const mavu::platform::net::CurlExchange exchange{&mavu::platform::net::curl_http_request,
                                                            &mavu::platform::net::curl_http_stream};
    return &exchange;
}
