// The shared HTTP helper against stand-in services on loopback: a plain one and, for the
// redirect rule, one speaking TLS with a certificate of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#ifdef _WIN32
#include <windows.h>
// After windows.h, whose types it uses.
#include <wincrypt.h>

#include <fstream>
#include <sstream>

#include "platform/net/http.h"
#else
#include "platform/net/http_curl.h"
#endif

#include "support/python_server.h"

namespace mavu::platform::net {
namespace {

using mavu::testing::PythonServer;

class HttpHelper : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_plain = std::make_unique<PythonServer>(MAVU_GEO_SERVER, std::vector<std::string>{"60"});
        s_tls = std::make_unique<PythonServer>(MAVU_GEO_SERVER,
                                               std::vector<std::string>{"60", "--tls"});
    }
    static void TearDownTestSuite() {
        s_plain.reset();
        s_tls.reset();
    }
    // A fatal assertion here makes GoogleTest skip the test body, so the tests can build on base()
    // without checking it themselves.
    void SetUp() override {
        ASSERT_FALSE(s_plain->base().empty()) << "the plain stand-in service did not start";
        ASSERT_FALSE(s_tls->base().empty()) << "the TLS stand-in service did not start";
    }

    static std::string plain(const std::string& path) { return s_plain->base() + path; }
    static std::string tls(const std::string& path) { return s_tls->base() + path; }

    static HttpRequest get(const std::string& url) {
        HttpRequest r;
        r.url = url;
        r.headers = {"Accept: application/json"};
        return r;
    }

    // Turns an expected HttpError into its kind. If the request succeeds, ADD_FAILURE has already
    // failed the test, so the Other returned at the end cannot pass for a real result even where
    // Other is expected. An exception of another type is not caught and reaches GoogleTest.
    static HttpFailure failure_of(const HttpRequest& r) {
        try {
            http_request(r);
        } catch (const HttpError& e) {
            return e.kind();
        }
        ADD_FAILURE() << r.url << " did not fail";
        return HttpFailure::Other;
    }

#ifndef _WIN32
    // A transfer on the helper's own handle, trusting the TLS service's certificate, as a
    // streaming client would make it; the CURLcode it ends with.
    static CURLcode perform(const std::string& url, std::string* body = nullptr) {
        CurlHandle h = make_curl_handle(url, {});
        // Takes the service's own certificate as the authority to verify against, since the
        // default authorities do not vouch for it.
        curl_easy_setopt(h.get(), CURLOPT_CAINFO, s_tls->certificate().c_str());
        // libcurl keeps only the pointer it is given, so this string has to live until
        // curl_easy_perform returns.
        std::string ignored;
        curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, body ? body : &ignored);
        // The unary plus turns the lambda into a plain function pointer. curl_easy_setopt is
        // variadic and would not convert a closure by itself. The callback returns the full byte
        // count because libcurl treats any other count as a write error and ends the transfer.
        curl_easy_setopt(
            h.get(), CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* out) {
                static_cast<std::string*>(out)->append(d, s * n);
                return s * n;
            });
        return curl_easy_perform(h.get());
    }

#endif

    // Static because SetUpTestSuite runs before any fixture object exists, and every test gets a
    // fresh object.
    static inline std::unique_ptr<PythonServer> s_plain;
    static inline std::unique_ptr<PythonServer> s_tls;
};

TEST_F(HttpHelper, ReturnsAGoodAnswer) {
    const HttpResponse r = http_request(get(plain("/full/json")));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "application/json");
    EXPECT_EQ(parse_json(r.body).at("city"), "Kyiv");
}

TEST_F(HttpHelper, SendsMethodHeadersAndBody) {
    // The service answers /echo with a JSON account of the request it received, in which the
    // X-Test header comes back under "test".
    HttpRequest post = get(plain("/echo"));
    post.method = "POST";
    post.headers.push_back("X-Test: one two");
    post.body = "q=a&b";
    const auto echoed = parse_json(http_request(post).body);
    EXPECT_EQ(echoed.at("method"), "POST");
    EXPECT_EQ(echoed.at("test"), "one two");
    EXPECT_EQ(echoed.at("body"), "q=a&b");
}

// A status such as 503 or 404 is a result, not an HttpError, and the body that came with it stays
// readable.
TEST_F(HttpHelper, ReturnsErrorStatusesWithoutThrowing) {
    const HttpResponse unavailable = http_request(get(plain("/error/json")));
    EXPECT_EQ(unavailable.status, 503);
    EXPECT_EQ(parse_json(unavailable.body).at("error").at("title"), "Unavailable");
    EXPECT_EQ(http_request(get(plain("/nowhere"))).status, 404);
}

TEST_F(HttpHelper, GivesUpAtTheTimeOut) {
    HttpRequest slow = get(plain("/slow/json"));
    // The 3 s bound below lies between this 0.5 s limit and the service's 5 s, so a slow machine
    // still passes while a client that waits for the answer fails.
    slow.limits.timeout_ms = 500;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_of(slow), HttpFailure::Timeout);
    // The service takes 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(HttpHelper, ReportsAConnectionThatCannotBeMade) {
    // Port 9 (discard) on loopback: nothing listens there on a test machine.
    EXPECT_EQ(failure_of(get("http://127.0.0.1:9/")), HttpFailure::Connect);
}

TEST_F(HttpHelper, RefusesABodyOverTheCap) {
    // 3 MB, once with its length announced and once ended only by the connection closing.
    for (const char* path : {"/big", "/big-unsized"}) {
        SCOPED_TRACE(path);
        HttpRequest r = get(plain(path));
        // 1,048,576 bytes is below the 3,145,728 of the body, and the 4 MB cap set next is above
        // it. Only the cap changes between the two requests, so the refusal can be put down to it.
        r.limits.max_body_bytes = 1024 * 1024;
        EXPECT_EQ(failure_of(r), HttpFailure::TooLarge);
        r.limits.max_body_bytes = 4 * 1024 * 1024;
        EXPECT_EQ(http_request(r).body.size(), 3u * 1024 * 1024);
    }
}

TEST_F(HttpHelper, FollowsRedirectsWithinTheRule) {
    EXPECT_EQ(parse_json(http_request(get(plain("/redirect?to=/full/json"))).body).at("ip"),
              "93.184.216.34");
    // A refused hop is reported as Redirect, whether the chain loops or its target has a scheme
    // other than http and https. The ftp address requested directly below gives Other, as no
    // redirect is involved.
    EXPECT_EQ(failure_of(get(plain("/loop"))), HttpFailure::Redirect);
    EXPECT_EQ(failure_of(get(plain("/redirect?to=ftp://127.0.0.1/x"))), HttpFailure::Redirect);
    EXPECT_EQ(failure_of(get(plain("/redirect?to=file:///etc/passwd"))), HttpFailure::Redirect);
    EXPECT_EQ(failure_of(get("ftp://127.0.0.1/")), HttpFailure::Other);
    HttpRequest none = get(plain("/redirect?to=/full/json"));
    // With no redirects allowed, the 302 itself is returned as the answer instead of a failure.
    none.limits.max_redirects = 0;
    EXPECT_EQ(http_request(none).status, 302);
}

#ifdef _WIN32
// WinHTTP trusts what the system's store trusts: the TLS service's certificate goes into the
// user's root store of the test's own wine prefix.
bool trust_certificate(const std::string& pem_file) {
    std::ifstream in(pem_file, std::ios::binary);
    std::stringstream pem;
    pem << in.rdbuf();
    const std::string text = pem.str();
    DWORD size = 0;
    // The first call has no buffer and only reports the decoded size; the second fills a buffer of
    // that size with the binary certificate.
    if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return false;
    HCERTSTORE root =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!root) return false;
    // Replacing an existing entry lets the test run again in a prefix that already holds the
    // certificate.
    const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(root, 0);
    return added;
}

TEST_F(HttpHelper, KeepsRedirectsFromHttpsOnHttps) {
    // Without this trust the https requests would fail on the certificate before any redirect rule
    // came into play.
    ASSERT_TRUE(trust_certificate(s_tls->certificate())) << s_tls->certificate();
    // https to https, and http up to https, are followed.
    EXPECT_EQ(parse_json(http_request(get(tls("/redirect?to=/echo"))).body).at("path"), "/echo");
    EXPECT_EQ(parse_json(http_request(get(plain("/redirect?to=" + tls("/echo")))).body).at("path"),
              "/echo");
    // Down from https to plain http: refused, straight away and after an http start.
    EXPECT_EQ(failure_of(get(tls("/redirect?to=" + plain("/echo")))), HttpFailure::Redirect);
    EXPECT_EQ(failure_of(get(plain("/redirect?to=" + tls("/redirect?to=" + plain("/echo"))))),
              HttpFailure::Redirect);
}
#else
// Uses perform() instead of http_request because the certificate has to be set on the curl handle
// itself.
TEST_F(HttpHelper, KeepsRedirectsFromHttpsOnHttps) {
    std::string body;
    // The TLS service is trusted here: https to https, and http up to https, are followed.
    EXPECT_EQ(perform(tls("/redirect?to=/echo"), &body), CURLE_OK);
    EXPECT_EQ(parse_json(body).at("path"), "/echo");
    EXPECT_EQ(perform(plain("/redirect?to=" + tls("/echo"))), CURLE_OK);
    EXPECT_EQ(perform(plain("/redirect?to=" + tls("/redirect?to=" + tls("/echo")))), CURLE_OK);
    // Down from https to plain http: refused, straight away and after an http start.
    EXPECT_EQ(perform(tls("/redirect?to=" + plain("/echo"))), CURLE_UNSUPPORTED_PROTOCOL);
    // The start is http, so plain http is still a permitted redirect protocol for libcurl when the
    // second hop goes down from https. A callback has to stop that hop, hence a different code
    // from the https start above.
    EXPECT_EQ(perform(plain("/redirect?to=" + tls("/redirect?to=" + plain("/echo")))),
              CURLE_ABORTED_BY_CALLBACK);
}
#endif

TEST_F(HttpHelper, ARequestWithASecretStaysInItsOrigin) {
    HttpRequest keyed = get(plain("/redirect?to=/echo"));
    keyed.headers.push_back("X-Test: key");
    keyed.secret = Secret::Held;
    EXPECT_EQ(parse_json(http_request(keyed).body).at("path"), "/echo");
    // The same service named by another host name is another origin.
    const std::string port = s_plain->base().substr(s_plain->base().rfind(':') + 1);
    keyed.url = plain("/redirect?to=http://localhost:" + port + "/echo");
    // Written out instead of calling failure_of() because the message is checked as well as the
    // kind.
    try {
        http_request(keyed);
        ADD_FAILURE() << "the redirect was followed";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpFailure::Redirect);
        EXPECT_STREQ(e.what(), "a redirect led a request with a key to another host");
    }
}

// A missing port counts as the scheme's default, so https with and without :443 match. Letter case
// and a user name before the host make no difference. The whole host must match, not just its
// beginning, and an address that cannot be parsed is not the same origin even as itself.
TEST(SameOrigin, ComparesSchemeHostAndPort) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"https://a.example/x", "https://a.example/y?q=1", true},
        {"https://a.example/", "https://a.example:443/", true},
        {"HTTPS://A.example/", "https://a.example/", true},
        {"http://user@a.example/", "http://a.example/", true},
        {"http://127.0.0.1:5000/x", "http://127.0.0.1:5000/", true},
        {"http://a.example/", "https://a.example/", false},
        {"http://a.example/", "http://a.example:8080/", false},
        {"http://127.0.0.1:5000/", "http://127.0.0.1:5001/", false},
        {"https://a.example/", "https://b.example/", false},
        {"https://a.example/", "https://a.example.evil/", false},
        {"not an address", "not an address", false},
    };
    for (const auto& c : cases) EXPECT_EQ(same_origin(c.a, c.b), c.same) << c.a << " ~ " << c.b;
}

// The scheme is compared without regard to case, so HTTPS to HTTP is refused like its lower-case
// form. Targets other than http and https are refused from either start.
TEST(RedirectRule, KeepsToHttpsOnceThere) {
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"https://a/", "https://b/", true}, {"https://a/", "http://b/", false},
        {"HTTPS://a/", "HTTP://a/", false}, {"http://a/", "http://b/", true},
        {"http://a/", "https://b/", true},  {"http://a/", "ftp://b/", false},
        {"https://a/", "file:///x", false}, {"http://a/", "gopher://b/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redirect_allowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(RedirectRule, ResolvesWhereALocationLeads) {
    const struct {
        const char* from;
        const char* location;
        const char* to;
    } cases[] = {
        {"http://a:8/x/y?q=1", "https://b/z", "https://b/z"},
        {"https://a/x", "//b:9/z", "https://b:9/z"},
        {"http://a:8/x/y?q=1", "/z?r=2", "http://a:8/z?r=2"},
        {"http://a:8/x/y?q=1", "z", "http://a:8/x/z"},
        {"http://a:8/x/y/", "z/w", "http://a:8/x/y/z/w"},
        {"http://a:8", "z", "http://a:8/z"},
        {"http://a:8/x/y?q=1", "?r=2", "http://a:8/x/y?r=2"},
        {"http://a/x", "ftp://b/", "ftp://b/"},
        {"http://a/x", "file:///etc/passwd", "file:///etc/passwd"},
        {"not an address", "/z", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve_location(c.from, c.location), c.to) << c.from << " + " << c.location;
}

TEST(ParseJson, RefusesDeepNestingWithoutRecursing) {
    // 100,000 levels are enough to exhaust the stack of a reader that calls itself once per level.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(parse_json(deep), std::runtime_error);
    const std::string deep_object = R"({"city":)" + deep + "}";
    EXPECT_THROW(parse_json(deep_object), std::runtime_error);
    // The limit counts arrays and objects alike, and nothing inside strings.
    EXPECT_NO_THROW(parse_json(std::string(32, '[') + std::string(32, ']')));
    // The default limit is inclusive: 32 levels pass and 33 are refused.
    EXPECT_THROW(parse_json(std::string(33, '[') + std::string(33, ']')), std::runtime_error);
    EXPECT_NO_THROW(parse_json(std::string(4, '[') + std::string(4, ']'), 4));
    // Two objects and an array make three levels, one over the limit of 2 given here.
    EXPECT_THROW(parse_json(R"({"a":{"b":[1]}})", 2), std::runtime_error);
    // The outer object uses up the single level allowed. The escaped quote must not be taken for
    // the end of the string, or the braces after it would count as nesting.
    EXPECT_EQ(parse_json(R"({"t":"[[[[\"{{{{"})", 1).at("t"), "[[[[\"{{{{");
}

TEST(ParseJson, RefusesMalformedText) {
    // The last text is a complete object followed by one brace too many, so a valid beginning is
    // not enough.
    for (const char* text : {"", "not json", "{\"a\":", "[1,2", "{\"a\":1}}"})
        EXPECT_THROW(parse_json(text), std::runtime_error) << text;
}

}  // namespace
}  // namespace mavu::platform::net
