// What the translation and encyclopedia clients send and how they read the answers, without a
// network: request bodies and addresses, reply bodies good and bad, and the first sentence.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/net/translation_http.h"
#include "platform/net/wikipedia_http.h"

namespace mavu::platform::net {
namespace {

// The body is parsed back instead of being compared as text, so the order of its members and the
// style of escaping do not matter.
TEST(TranslationRequest, CarriesThePhraseAsItIsAndTheKeyOnlyWhenSet) {
    const auto body = nlohmann::json::parse(translation_request_body("ru", " thank you ", ""));
    // Comparing the whole object also proves that there is no api_key member when the key is
    // empty, and that the spaces around the phrase are kept.
    EXPECT_EQ(body,
              (nlohmann::json{
                  {"q", " thank you "}, {"source", "en"}, {"target", "ru"}, {"format", "text"}}));
    const auto keyed =
        nlohmann::json::parse(translation_request_body("es", "a \"quoted\" é", "k-123"));
    EXPECT_EQ(keyed["q"], "a \"quoted\" é");
    EXPECT_EQ(keyed["api_key"], "k-123");
    // Bytes that are not UTF-8 cannot break the JSON.
    const auto odd = nlohmann::json::parse(translation_request_body("es", "ab\xff", ""));
    // The byte FF, which cannot occur in UTF-8, is replaced by U+FFFD, written EF BF BD; the
    // letters before it stay.
    EXPECT_EQ(odd["q"], "ab\xEF\xBF\xBD");
}

TEST(TranslationReply, GivesTheTextOrSaysWhatWentWrong) {
    EXPECT_EQ(parse_translation_reply(R"({"translatedText":"Спасибо"})"), "Спасибо");
    // Members the parser does not need are ignored.
    EXPECT_EQ(parse_translation_reply(R"({"translatedText":"谢谢","detectedLanguage":{}})"),
              "谢谢");
    // Three kinds of bad reply: the service's own error, whose text is passed on; an object
    // without usable text, be it empty, a number or absent; and a body that is no JSON object,
    // even if it is valid JSON like the array.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"error":"Invalid API key"})", "translation: Invalid API key"},
        {R"({"translatedText":""})", "translation: the reply has no translated text"},
        {R"({"translatedText":42})", "translation: the reply has no translated text"},
        {R"({})", "translation: the reply has no translated text"},
        {"<html>busy</html>", "translation: the reply is not a JSON object"},
        {R"(["a"])", "translation: the reply is not a JSON object"},
    };
    for (const auto& [body, why] : bad) {
        try {
            parse_translation_reply(body);
            ADD_FAILURE() << body;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), why) << body;
        }
    }
}

// In the search address & and = become %26 and %3D, so a phrase cannot add a parameter of its own.
// In a title the slash becomes %2F and stays inside one path segment, a space becomes an
// underscore, and é becomes its two UTF-8 bytes. Percent-encoding leaves dots alone, so the title
// ".." gets a %20 after it and no longer means the parent directory.
TEST(WikipediaAddresses, EncodeTheQueryAndTheTitleAsOneComponent) {
    EXPECT_EQ(wikipedia_search_address("https://en.wikipedia.org", " Albert Einstein&x=1"),
              "https://en.wikipedia.org/w/api.php?action=query&list=search&format=json"
              "&formatversion=2&srlimit=1&srprop=&srsearch=%20Albert%20Einstein%26x%3D1");
    EXPECT_EQ(wikipedia_summary_address("https://en.wikipedia.org", "AC/DC Café"),
              "https://en.wikipedia.org/api/rest_v1/page/summary/AC%2FDC_Caf%C3%A9");
    // A title from the search answer cannot climb out of the summaries' path.
    EXPECT_EQ(wikipedia_summary_address("https://en.wikipedia.org", ".."),
              "https://en.wikipedia.org/api/rest_v1/page/summary/..%20");
}

TEST(WikipediaSearch, TakesTheBestMatchOrFails) {
    // The first hit is taken, and its other fields are ignored.
    EXPECT_EQ(parse_wikipedia_search(
                  R"({"query":{"search":[{"ns":0,"title":"Albert Einstein"},{"title":"X"}]}})"),
              "Albert Einstein");
    const char* bad[] = {
        R"({"query":{"search":[]}})",
        R"({"query":{"search":[{"ns":0}]}})",
        R"({"query":{}})",
        R"({"error":{"code":"nosrsearch","info":"The \"srsearch\" parameter must be set."}})",
        "not json",
    };
    // No hits, a hit without a title, no list, an error reply and plain text all end in the same
    // exception type, so callers need to handle only one.
    for (const char* body : bad) EXPECT_THROW(parse_wikipedia_search(body), std::runtime_error);
}

TEST(WikipediaSummary, GivesSummaryAndFirstSentenceAndRefusesAmbiguousPages) {
    const auto a = parse_wikipedia_summary(
        R"({"type":"standard","title":"Kyiv","extract":"Kyiv is the capital of Ukraine. It lies on the Dnipro."})");
    EXPECT_EQ(a.summary, "Kyiv is the capital of Ukraine. It lies on the Dnipro.");
    EXPECT_EQ(a.first_sentence, "Kyiv is the capital of Ukraine.");
    // A disambiguation page is refused although it has an extract, because that text describes no
    // single subject.
    EXPECT_THROW(
        parse_wikipedia_summary(
            R"({"type":"disambiguation","title":"Mercury","extract":"Mercury may refer to:"})"),
        std::runtime_error);
    // An extract that is empty, one that is absent and a reply that is not an object are refused
    // alike; callers never get an empty summary.
    EXPECT_THROW(parse_wikipedia_summary(R"({"type":"standard","extract":""})"),
                 std::runtime_error);
    EXPECT_THROW(parse_wikipedia_summary(R"({"type":"standard"})"), std::runtime_error);
    EXPECT_THROW(parse_wikipedia_summary("[1,2]"), std::runtime_error);
}

// Fields of the wrong kind are what a broken or hostile service sends; the parsers refuse them
// as they refuse any bad answer, with std::runtime_error (the fuzzer found the JSON library's
// own type error escaping).
TEST(WikipediaReplies, FieldsOfTheWrongKindAreRefusedLikeAnyBadAnswer) {
    // The second reply also holds a usable hit, yet the error takes precedence over it. As `info`
    // is not text in either, the message falls back to the plain "Wikipedia: error".
    const char* search[] = {
        R"({"error":{"info":7}})",
        R"({"error":{"info":{"x":1}},"query":{"search":[{"title":"X"}]}})",
    };
    for (const char* body : search) {
        try {
            parse_wikipedia_search(body);
            ADD_FAILURE() << body;
        } catch (const std::runtime_error& e) {
            // The JSON library's exceptions do not derive from std::runtime_error, so one that
            // escaped the parser would pass this handler by and fail the test.
            EXPECT_EQ(std::string(e.what()), "Wikipedia: error") << body;
        }
    }
    // The replies fail for different reasons: no extract at all, a disambiguation page whose title
    // is a number, and an extract that is a number.
    const char* summary[] = {
        R"({"type": {"search": []}})",
        R"({"type":"disambiguation","title":42,"extract":"x"})",
        R"({"type":["standard"],"extract":7})",
    };
    for (const char* body : summary)
        EXPECT_THROW(parse_wikipedia_summary(body), std::runtime_error) << body;
    // A type that is not text is no disambiguation: the summary is read.
    EXPECT_EQ(parse_wikipedia_summary(R"({"type":5,"extract":"Kyiv. More."})").first_sentence,
              "Kyiv.");
}

// Cutting at the first full stop before a space would give "J.", "St." and "Homer (c.", so
// initials and abbreviations have to be passed over, as does the point in 3.14159. A text without
// a stop comes back whole, and an empty one stays empty.
TEST(FirstSentence, EndsAtTheFirstRealStop) {
    const std::pair<const char*, const char*> cases[] = {
        {"One. Two.", "One."},
        {"Is it? Yes.", "Is it?"},
        {"No stop at all", "No stop at all"},
        {"Albert Einstein (14 March 1879 – 18 April 1955) was a physicist. He developed "
         "relativity.",
         "Albert Einstein (14 March 1879 – 18 April 1955) was a physicist."},
        {"J. R. R. Tolkien was an English writer. He wrote.",
         "J. R. R. Tolkien was an English writer."},
        {"St. Petersburg is a city in Russia. It was founded in 1703.",
         "St. Petersburg is a city in Russia."},
        {"Pi is about 3.14159 and irrational. More.", "Pi is about 3.14159 and irrational."},
        {"Homer (c. 8th century BC) was a poet. More.", "Homer (c. 8th century BC) was a poet."},
        {"Ends at the end.", "Ends at the end."},
        {"", ""},
    };
    for (const auto& [text, first] : cases) EXPECT_EQ(first_sentence(text), first) << text;
}

}  // namespace
}  // namespace mavu::platform::net
