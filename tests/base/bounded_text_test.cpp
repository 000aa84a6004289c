// Outside text cut to a length a listener can follow: at a sentence end, else a blank, else a
// character, never past the bound and never inside a character.

#include "base/bounded_text.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace mavu {
namespace {

// Steps by the size of each decoded character, so "Ж" with its two bytes adds one. The loop ends
// because decode_at moves forward on bad bytes too, and each of those counts as one.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8::decode_at(text, i).size) ++n;
    return n;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The mark takes three of the twenty characters, so a cut without a sentence end keeps at most 17:
// 21 letters in one word become 17 and "...". A sentence end within the bound gets no mark and may
// use all twenty, as "Kyiv is a big place." does. One as early as "Hi." is passed over.
TEST(BoundedText, CutsAtASentenceElseABlankElseACharacter) {
    const struct {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"empty", "", ""},
        {"short", "Short answer.", "Short answer."},
        {"exactly at the bound", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"one past the bound, one word", "abcdefghijklmnopqrstu", "abcdefghijklmnopq..."},
        {"no full stop", "the quick brown fox jumps over", "the quick brown..."},
        {"a sentence end just inside", "Kyiv is a big city. It lies on a river",
         "Kyiv is a big city."},
        {"a sentence end at the bound", "Kyiv is a big place. More text", "Kyiv is a big place."},
        {"a sentence end one past the bound", "Kyiv is a big places. More", "Kyiv is a big..."},
        {"a sentence end too early, then one huge word", "Hi. abcdefghijklmnopqrstuvwxyz",
         "Hi. abcdefghijklm..."},
        {"a decimal point is no sentence end", "Pi is 3.14159265358979 and more",
         "Pi is 3.141592653..."},
        {"two-byte letters count as one", "Привет, как дела у тебя сегодня", "Привет, как дела..."},
        {"one huge word of two-byte letters", repeated("Ж", 30), repeated("Ж", 17) + "..."},
        {"a CJK stop needs no blank", "北京是中华人民共和国的首都。它有很多人口和历史悠久的建筑物",
         "北京是中华人民共和国的首都。"},
        {"CJK without a stop", repeated("字", 30), repeated("字", 17) + "..."},
        {"four-byte characters", repeated("😀", 25), repeated("😀", 17) + "..."},
        {"bytes that are not UTF-8 count one each", repeated("\xff", 25),
         repeated("\xff", 17) + "..."},
        {"blanks before the cut are dropped", "aaaaaaaaaaaaa    bbbbbbbbbb", "aaaaaaaaaaaaa..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cut = bounded_text(c.text, 20);
        EXPECT_EQ(cut, c.expected);
        // Holds the expected text itself to the bound, in characters: 17 times "Ж" and the mark
        // are 37 bytes but 20 characters.
        EXPECT_LE(characters(cut), 20u);
    }
}

TEST(BoundedText, ABookWithoutAFullStopBecomesAFewLines) {
    // The size of the encyclopedia extract that once held the speech for 37 hours.
    const std::string book = repeated("lorem ipsum dolor sit amet ", 70000);
    // 27 bytes repeated 70000 times are 1,890,000.
    ASSERT_GT(book.size(), 1'800'000u);
    const std::string cut = bounded_text(book, 600);
    EXPECT_LE(characters(cut), 600u);
    // 597 characters are left beside the mark, and the last blank before that is less than a word
    // away, so a shorter result means the cut went back too far.
    EXPECT_GE(characters(cut), 590u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    // rfind from position 0 can match at the start alone, so this asks for a prefix without
    // searching the whole book.
    EXPECT_EQ(book.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
}

// Below four characters the mark would leave nothing of the text, so the cut is bare.
TEST(BoundedText, NoRoomForTheMarkUnderFourCharacters) {
    EXPECT_EQ(bounded_text("abcdef", 3), "abc");
    EXPECT_EQ(bounded_text("Жук жил", 1), "Ж");
    EXPECT_EQ(bounded_text("abc", 0), "");
}

}  // namespace
}  // namespace mavu
