// http_request and http_stream for the Linux program: the libcurl exchange lives in a module
// (libmavu_http_curl.so) opened at the first request, so a run that asks no outside service
// never maps libcurl and its TLS, Kerberos and LDAP libraries. The module is looked for only
// beside the program, in ../lib/mavu, as installed and as built; never on a search path.

#include <string>

#include "platform/linux/own_module.h"
#include "platform/net/http.h"
#include "platform/net/http_curl.h"

namespace mavu::platform::net {
namespace {

constexpr const char* k_module = "libmavu_http_curl.so";

struct Module {
    const CurlExchange* exchange = nullptr;
    std::string problem;
};

Module open_module() {
    Module module;
    using Entry = const CurlExchange* (*)();
    if (auto entry = reinterpret_cast<Entry>(
            linux_backend::own_module_entry(k_module, "mavu_curl_exchange_v1", module.problem)))
        module.exchange = entry();
    return module;
}

const CurlExchange& exchange() {
    static const Module module = open_module();
    if (!module.exchange)
        throw HttpError(HttpFailure::Other, "the HTTP module cannot be opened: " + module.problem);
    return *module.exchange;
}

}  // namespace

HttpResponse http_request(const HttpRequest& request) {
    return exchange().request(request);
}

long http_stream(const HttpRequest& request, const HttpProgress& progress) {
    return exchange().stream(request, progress);
}

}  // namespace mavu::platform::net
