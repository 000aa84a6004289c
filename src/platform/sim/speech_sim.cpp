/*
 * Derives speaking time from the number of words separated by whitespace: 5 words at 200 a minute
 * give 1500 ms, so 1.5 s.
 */
#include "platform/sim/speech_sim.h"

#include <cmath>

namespace mavu::sim {

double speaking_seconds(const std::string& text, int words_per_minute) {
    int words = 0;
    bool in_word = false;
    for (unsigned char ch : text) {
        const bool space = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
        // A word counts at its first character, so repeated or leading spaces add nothing and an
        // empty text takes 0 s.
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    // Keeps the division below from meeting zero or giving a negative time.
    if (words_per_minute <= 0) words_per_minute = 1;
    // Whole milliseconds keep the trace's times exact.
    return std::round(words * 60000.0 / words_per_minute) / 1000.0;
}

}  // namespace mavu::sim
