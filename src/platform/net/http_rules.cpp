// The rules of the shared HTTP helper that do not depend on the transport: which redirects are
// followed, what an origin is, and how deep a JSON reply may nest.

#include <cctype>
#include <optional>
#include <stdexcept>

#include "platform/net/http.h"

namespace mavu::platform::net {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, hence the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool all_digits(std::string_view text) {
    // Empty text passes, so "host:" is read as a host with no port given.
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "scheme://" followed by the authority: where the authority starts, or npos.
std::size_t authority_start(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::string_view::npos;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string_view::npos;
    }
    return colon + 3;
}

// "scheme://host:port" with the scheme's own port filled in (80 for http, 443 for https);
// nullopt for what cannot be read as an address.
std::optional<std::string> origin_of(std::string_view url) {
    const auto start = authority_start(url);
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view authority = url.substr(start);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The last '@' ends the user part, so "a@b@c" names host c.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 address has colons of its own, so its port is looked for only after the closing
    // bracket: "[::1]:8080" gives "[::1]" and "8080".
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const auto rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // The port is checked for digits and length only and is compared as text, never converted to a
    // number.
    if (host.empty() || !all_digits(port) || port.size() > 5) return std::nullopt;
    const std::string scheme = scheme_of(url);
    std::string port_text(port);
    if (port_text.empty()) {
        if (scheme == "http")
            port_text = "80";
        else if (scheme == "https")
            port_text = "443";
    }
    while (port_text.size() > 1 && port_text.front() == '0') port_text.erase(0, 1);
    return scheme + "://" + lower(host) + ":" + port_text;
}

}  // namespace

// The scheme in lower case, or an empty string when there is none, which the callers take as
// "relative" or "not allowed".
std::string scheme_of(std::string_view url) {
    const auto start = authority_start(url);
    if (start == std::string_view::npos) {
        // "mailto:x" and the like: a scheme without an authority.
        const auto colon = url.find(':');
        if (colon == std::string_view::npos || colon == 0) return {};
        // Only letters count here, so the dot keeps "example.com:80" from being read as a scheme.
        for (std::size_t i = 0; i < colon; ++i)
            if (!std::isalpha(static_cast<unsigned char>(url[i]))) return {};
        return lower(url.substr(0, colon));
    }
    return lower(url.substr(0, start - 3));
}

bool same_origin(std::string_view a, std::string_view b) {
    const auto first = origin_of(a);
    // The first test is needed because two empty optionals compare equal: two unreadable addresses
    // must not pass as the same origin.
    return first && first == origin_of(b);
}

bool redirect_allowed(std::string_view from_url, std::string_view to_url) {
    const std::string from = scheme_of(from_url);
    const std::string to = scheme_of(to_url);
    // http to https and staying on either scheme are allowed; https to http is not, nor is any
    // other scheme on either side.
    if (to == "https") return from == "http" || from == "https";
    if (to == "http") return from == "http";
    return false;
}

std::string resolve_location(std::string_view from_url, std::string_view location) {
    const auto start = authority_start(from_url);
    if (start == std::string_view::npos) return {};
    if (!scheme_of(location).empty()) return std::string(location);
    // Must come before the test for a single '/', which "//host/x" would also meet and so stay on
    // the old host.
    if (location.substr(0, 2) == "//") return scheme_of(from_url) + ":" + std::string(location);
    const auto path_start = from_url.find_first_of("/?#", start);
    const std::string_view origin = from_url.substr(0, path_start);
    if (!location.empty() && location.front() == '/')
        return std::string(origin) + std::string(location);
    std::string_view path =
        path_start == std::string_view::npos ? std::string_view("/") : from_url.substr(path_start);
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty()) path = "/";
    if (location.empty()) return std::string(origin) + std::string(path);
    if (location.front() == '?' || location.front() == '#')
        return std::string(origin) + std::string(path) + std::string(location);
    const auto slash = path.rfind('/');
    return std::string(origin) + std::string(path.substr(0, slash + 1)) + std::string(location);
}

nlohmann::json parse_json(std::string_view body, int max_depth) {
    // nlohmann's parser and its values' destructor both go as deep as the text nests; count
    // the brackets outside strings first so a deep text is refused before either runs.
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char ch : body) {
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it are not counted.
            if (escaped) {
                escaped = false;
            } else if (ch == '\\') {
                escaped = true;
            } else if (ch == '"') {
                in_string = false;
            }
            continue;
        }
        if (ch == '"') {
            in_string = true;
        } else if (ch == '[' || ch == '{') {
            // With max_depth 1, "[1]" passes and "[[1]]" is refused at its second bracket; with 0
            // only plain values pass.
            if (++depth > max_depth)
                throw std::runtime_error("the JSON text nests deeper than " +
                                         std::to_string(max_depth) + " levels");
        } else if (ch == ']' || ch == '}') {
            // Kinds are not matched and the count may go below zero. That lets no deep text
            // through, because the parser stops at the first closing bracket that does not fit.
            --depth;
        }
    }
    try {
        // Parser errors leave as std::runtime_error, the same type as the depth refusal, so
        // callers need not know the library's exceptions.
        return nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("the reply is not valid JSON: ") + e.what());
    }
}

}  // namespace mavu::platform::net
