/*
 * Splits a text into views by alternately skipping white space and running over a word.
 */
#include "base/words.h"

namespace mavu {

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        // Trailing white space ends the text with no word to add.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace mavu
