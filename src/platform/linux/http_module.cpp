// http_request and http_stream for the Linux program: the libcurl exchange lives in a module
// (libmavu_http_curl.so) opened at the first request, so a run that asks no outside service
// never maps libcurl and its TLS, Kerberos and LDAP libraries. The module is looked for only
// beside the program, in ../lib/mavu, as installed and as built; never on a search path.

#include <dlfcn.h>

#include <string>

#include "platform/net/http.h"
#include "platform/net/http_curl.h"
#include "platform/paths.h"

namespace mavu::platform::net {
namespace {

constexpr const char* k_module = "libmavu_http_curl.so";

struct Module {
    const CurlExchange* exchange = nullptr;
    std::string problem;
};

Module open_module() {
    const std::string folder = platform::executable_folder();
    if (folder.empty()) return {nullptr, "the program's own folder is unknown"};
    const std::string path = folder + "/../lib/mavu/" + k_module;
    // Kept open for the rest of the run: requests may be under way on other threads.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {nullptr, dlerror()};
    using Entry = const CurlExchange* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "mavu_curl_exchange_v1"));
    if (!entry) return {nullptr, dlerror()};
    return {entry(), {}};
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
