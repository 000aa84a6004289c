// What the encyclopedia and translation answers speak, show and keep: an ordinary answer as the
// service gave it, a book-sized one cut to a length a listener can follow.

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "commands/translation.h"
#include "commands/web_questions.h"
#include "platform/online_services.h"
#include "support/sim_harness.h"

namespace mavu::commands {
namespace {

using testing::SimHarness;

// The service answers with the article or translation the case gives.
struct FakeEncyclopedia final : platform::Encyclopedia {
    platform::Article article;
    platform::Article lookup(const std::string&) override { return article; }
};
struct FakeTranslator final : platform::Translator {
    std::string text;
    std::string translate(const std::string&, const std::string&) override { return text; }
};

std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8::decode_at(text, i).size) ++n;
    return n;
}

std::string words(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += i % 7 == 6 ? "sit, " : "lorem ";
    out.pop_back();
    return out;
}

// The text of the first trace line of the kind that starts with the prefix ("say\t175\t").
std::string first_text(const SimHarness& sim, std::string_view prefix) {
    for (const auto& line : sim.events())
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    return "(none)";
}

TEST(EncyclopediaAnswer, SpeaksAndShowsABoundedAnswer) {
    const std::string book = words(40000);  // about 240 000 characters, no full stop
    const struct {
        const char* what;
        std::string summary;
        std::string sentence;
        std::string shown;
        std::string spoken;
    } cases[] = {
        {"an ordinary answer", "Kyiv is the capital of Ukraine. It lies on the Dnipro.",
         "Kyiv is the capital of Ukraine.",
         "Kyiv is the capital of Ukraine. It lies on the Dnipro.",
         "Kyiv is the capital of Ukraine."},
        // Cut at the last blank that leaves room for "...".
        {"a summary without a full stop", book, book, book.substr(0, 1194) + "...",
         book.substr(0, 597) + "..."},
        // Three sentences of about 600 characters: the window shows two.
        {"a long summary of long sentences",
         "Kyiv is old. " + words(100) + ". " + words(100) + ". " + words(100) + ".", "Kyiv is old.",
         "Kyiv is old. " + words(100) + ". " + words(100) + ".", "Kyiv is old."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimHarness sim;
        FakeEncyclopedia service;
        service.article = {c.summary, c.sentence};
        sim.sim().services().encyclopedia = &service;
        SearchState search;
        UtteranceState state;
        state.said = "who is Kyiv";
        sim.run_rules(encyclopedia(search, Mode::Conversation), Mode::Conversation, state);
        const std::string shown = first_text(sim, "show\t");
        const std::string spoken = first_text(sim, "say\t175\t");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(spoken, c.spoken);
        EXPECT_LE(characters(shown), 1200u);
        EXPECT_LE(characters(spoken), 600u);
        EXPECT_EQ(state.repeat, "I found something on Wikipedia" + c.spoken);
    }
}

TEST(Translation, SpeaksAndShowsABoundedTranslation) {
    const std::string tail = words(20000);
    const struct {
        const char* what;
        std::string reply;
        std::string kept;
    } cases[] = {
        {"an ordinary translation", "Спасибо", "Спасибо"},
        {"a translation without a full stop", "Спасибо " + tail,
         "Спасибо " + tail.substr(0, 486) + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimHarness sim;
        FakeTranslator service;
        service.text = c.reply;
        sim.sim().services().translator = &service;
        UtteranceState state;
        state.said = "translate thank you to Russian";
        sim.run_rules(translation(Mode::Conversation), Mode::Conversation, state);
        const std::string spoken = first_text(sim, "say\t195\t");
        EXPECT_EQ(spoken, c.kept);
        EXPECT_EQ(first_text(sim, "show\t"), c.kept);
        EXPECT_EQ(state.repeat, c.kept);
        EXPECT_LE(characters(spoken), 500u);
    }
}

}  // namespace
}  // namespace mavu::commands
