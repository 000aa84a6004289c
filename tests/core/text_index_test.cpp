/*
 * Checks that one pass over an utterance finds the same texts as a separate search for each. The
 * tests add texts to a TextIndex, and those that scan call build() between the last add() and the
 * first scan(). Hits are recorded by id, so a result is read by turning the text back into its id
 * with add_id().
 */
#include "core/text_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mavu {
namespace {

// The result follows the order of texts, not the place in said: "\xff\xfe ё he" has its space
// first, yet gives "he" before " ".
std::vector<std::string> found(const TextIndex& index, const std::vector<std::string>& texts,
                               std::string_view said) {
    TextHits hits;
    index.scan(said, hits);
    std::vector<std::string> out;
    for (const auto& text : texts)
        if (hits.contains(index.add_id(text))) out.push_back(text);
    return out;
}

TEST(TextIndex, FindsOverlappingTextsAndTextsInsideOthers) {
    const std::vector<std::string> texts = {"he", "she", "his", "hers", "Mavu", "Mavu open", " "};
    TextIndex index;
    for (const auto& t : texts) index.add(t);
    index.build();
    struct Case {
        const char* said;
        std::vector<std::string> expected;
    };
    // In "ushers", "she" starts at byte 1 and both "he" and "hers" at byte 2, so one end position
    // can complete two texts. Matching is case-sensitive: "mavu open" yields only the space.
    const Case cases[] = {
        {"ushers", {"he", "she", "hers"}},
        {"this", {"his"}},
        {"Mavu open it", {"Mavu", "Mavu open", " "}},
        {"Mavuopen", {"Mavu"}},
        {"mavu open", {" "}},
        {"", {}},
        {"\xff\xfe ё he", {"he", " "}},
    };
    for (const auto& c : cases) EXPECT_EQ(found(index, texts, c.said), c.expected) << c.said;
}

TEST(TextIndex, AnAddedTextKeepsItsIdAndEmptyTextsAreRefused) {
    TextIndex index;
    // Ids count up from 0, and a repeated text uses up no new one.
    EXPECT_EQ(index.add("note"), 0U);
    EXPECT_EQ(index.add("notes"), 1U);
    EXPECT_EQ(index.add("note"), 0U);
    EXPECT_EQ(index.text_count(), 2U);
    EXPECT_THROW(index.add(""), std::invalid_argument);
}

// The scan must agree with a plain search for every text, whatever the texts share.
TEST(TextIndex, AgreesWithPlainSearchOnRandomTextsAndUtterances) {
    std::mt19937 random(7);
    // The two bytes of one Cyrillic letter are drawn separately, so texts can begin or end inside
    // a character. Six byte values also make repeats and shared prefixes frequent.
    const std::string alphabet = "ab c\xd0\x91";
    const auto word = [&](std::size_t max) {
        std::string s(1 + random() % max, ' ');
        for (auto& ch : s) ch = alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 50; ++round) {
        TextIndex index;
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i) {
            texts.push_back(word(6));
            index.add(texts.back());
        }
        index.build();
        for (int u = 0; u < 40; ++u) {
            const std::string said = word(30);
            TextHits hits;
            index.scan(said, hits);
            for (const auto& text : texts)
                ASSERT_EQ(hits.contains(index.add_id(text)), said.find(text) != std::string::npos)
                    << "text \"" << text << "\" in \"" << said << "\"";
        }
    }
}

}  // namespace
}  // namespace mavu
