// The translation and Wikipedia clients against a stand-in for both services on loopback,
// started by the test and stopped by its process id.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/net/http.h"
#include "platform/net/translation_http.h"
#include "platform/net/wikipedia_http.h"
#include "support/python_server_suite.h"

namespace mavu::platform::net {
namespace {

using mavu::testing::PythonServer;
using mavu::testing::PythonServerSuite;

constexpr const char* k_key = "s3cret-key";

class KnowledgeClients : public PythonServerSuite<KnowledgeClients> {
  public:
    static constexpr const char* k_script = MAVU_KNOWLEDGE_SERVER;

  protected:
    static TranslatorHttp translator(std::string key = "", long timeout_ms = 5000) {
        HttpLimits limits;
        limits.timeout_ms = timeout_ms;
        return TranslatorHttp({s_server->base(), std::move(key), limits});
    }
    static WikipediaHttp wikipedia(long timeout_ms = 5000) {
        HttpLimits limits;
        limits.timeout_ms = timeout_ms;
        return WikipediaHttp({s_server->base(), limits});
    }
    // The error text a call ends with.
    template <typename Call>
    static std::string failure(Call call) {
        try {
            call();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no failure)";
    }
    // The last translation request as the service received it.
    static nlohmann::json last_request() {
        HttpRequest r;
        r.url = s_server->base() + "/last";
        return parse_json(http_request(r).body);
    }
};

TEST_F(KnowledgeClients, TranslationSendsOneJsonPostAndReadsTheText) {
    EXPECT_EQ(translator().translate("es", " good morning "), "es:  good morning ");
    const auto last = last_request();
    EXPECT_EQ(last["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(
        parse_json(last["body"].get<std::string>()),
        (nlohmann::json{
            {"q", " good morning "}, {"source", "en"}, {"target", "es"}, {"format", "text"}}));
    // With a key, the key goes in the body.
    EXPECT_EQ(translator(k_key).translate("uk", "thank you"), "uk: thank you");
    EXPECT_EQ(parse_json(last_request()["body"].get<std::string>())["api_key"], k_key);
}

TEST_F(KnowledgeClients, TranslationCarriesTextThatIsNotAsciiBothWays) {
    EXPECT_EQ(translator().translate("ru", "Привет, 世界 — é"), "ru: Привет, 世界 — é");
}

TEST_F(KnowledgeClients, TranslationFailuresSayWhatWentWrongAndNeverTheKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"fail", "translation: HTTP 500: Internal error"},
        {"fail bare", "translation: HTTP 502"},
        {"garbage", "translation: the reply is not a JSON object"},
        {"deep", "translation: the reply is not a JSON object"},
        {"empty", "translation: the reply has no translated text"},
    };
    for (const auto& [phrase, why] : cases)
        EXPECT_EQ(failure([&] { translator().translate("es", phrase); }), why) << phrase;
    const auto refused = failure([] { translator("wrong-key").translate("es", "hello"); });
    EXPECT_EQ(refused, "translation: HTTP 403: Invalid API key");
    EXPECT_EQ(refused.find("wrong-key"), std::string::npos);
    // A reply larger than the cap is not read to its end.
    EXPECT_NE(failure([] { translator().translate("es", "huge"); }).find("translation: "),
              std::string::npos);
}

TEST_F(KnowledgeClients, TranslationGivesUpAtItsTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    const auto why = failure([] { translator("", 1000).translate("es", "slow"); });
    EXPECT_EQ(why.rfind("translation: ", 0), 0u) << why;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// libcurl sends a POST body again on a 307, to whatever host the answer names: the key in the
// body must not go with it. Within the service's own origin a redirect still works.
TEST_F(KnowledgeClients, TranslationWithAKeyFollowsNoRedirectToAnotherHost) {
    const PythonServer other(MAVU_KNOWLEDGE_SERVER, {"30"});
    ASSERT_FALSE(other.base().empty());
    const auto last_at_other = [&] {
        HttpRequest r;
        r.url = other.base() + "/last";
        return parse_json(http_request(r).body);
    };
    const std::string elsewhere = "moved " + other.base() + "/again/translate";

    EXPECT_EQ(failure([&] { translator(k_key).translate("es", elsewhere); }),
              "translation: a redirect led a request with a key to another host");
    EXPECT_EQ(last_at_other(), nlohmann::json::object()) << "the other host got a request";

    EXPECT_EQ(translator(k_key).translate("es", "moved /again/translate"),
              "es: moved /again/translate");
    EXPECT_EQ(parse_json(last_request()["body"].get<std::string>())["api_key"], k_key);

    // Without a key there is nothing to keep: the redirect is followed as any other.
    EXPECT_EQ(translator().translate("es", elsewhere), "es: " + elsewhere);
    EXPECT_FALSE(parse_json(last_at_other()["body"].get<std::string>()).contains("api_key"));
}

TEST_F(KnowledgeClients, WikipediaFindsTheArticleThenItsSummary) {
    const auto a = wikipedia().lookup("  Albert Einstein");
    EXPECT_EQ(a.summary,
              "Albert Einstein (14 March 1879 – 18 April 1955) was a German-born theoretical "
              "physicist. He developed the theory of relativity.");
    EXPECT_EQ(a.first_sentence,
              "Albert Einstein (14 March 1879 – 18 April 1955) was a German-born theoretical "
              "physicist.");
    // A title that is not ASCII goes out encoded and comes back as it is.
    const auto k = wikipedia().lookup(" Київ");
    EXPECT_EQ(k.first_sentence, "Київ — столиця України.");
}

TEST_F(KnowledgeClients, WikipediaFailuresSayWhatWentWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {" nothing like it", "Wikipedia: no article matches the query"},
        {" Mercury", "Wikipedia: \"Mercury\" may refer to several articles"},
        {" Ghost", "Wikipedia: no article of that title"},
        {" fail", "Wikipedia: HTTP 503"},
        {" garbage", "Wikipedia: the search answer is not a JSON object"},
        {"   ", "Wikipedia: nothing to look up"},
    };
    for (const auto& [query, why] : cases)
        EXPECT_EQ(failure([&] { wikipedia().lookup(query); }), why) << query;
    EXPECT_NE(failure([] { wikipedia().lookup("Huge"); }).find("Wikipedia: "), std::string::npos);
}

TEST_F(KnowledgeClients, WikipediaGivesUpAtItsTimeOut) {
    for (const char* query : {"slow", "Slow summary"}) {
        const auto start = std::chrono::steady_clock::now();
        const auto why = failure([&] { wikipedia(1000).lookup(query); });
        EXPECT_EQ(why.rfind("Wikipedia: ", 0), 0u) << why;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << query;
    }
}

}  // namespace
}  // namespace mavu::platform::net
