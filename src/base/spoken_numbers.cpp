#include "base/spoken_numbers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mavu {
namespace {

struct NumberWord {
    std::string_view word;
    int value;
};

constexpr std::array<NumberWord, 28> k_small = {{
    {"zero", 0},     {"one", 1},      {"two", 2},        {"three", 3},     {"four", 4},
    {"five", 5},     {"six", 6},      {"seven", 7},      {"eight", 8},     {"nine", 9},
    {"ten", 10},     {"eleven", 11},  {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14},
    {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19},
    {"twenty", 20},  {"thirty", 30},  {"forty", 40},     {"fifty", 50},    {"sixty", 60},
    {"seventy", 70}, {"eighty", 80},  {"ninety", 90},
}};

constexpr std::array<NumberWord, 3> k_scales = {
    {{"hundred", 100}, {"thousand", 1000}, {"million", 1000000}}};

// Words after which a lone "one" is a count of something, as in "set a timer for one minute".
constexpr std::array<std::string_view, 16> k_counted = {
    "second",    "minute",    "hour",  "day",   "week", "month", "year",  "mile",
    "kilometer", "kilometre", "meter", "metre", "foot", "inch",  "pound", "kilogram"};

// Two-word operators first, so "divided by" is not read as "divided" and "by".
struct Operator {
    std::string_view first;
    std::string_view second;
    std::string_view sign;
};
constexpr std::array<Operator, 7> k_operators = {{
    {"divided", "by", "/"},
    {"multiplied", "by", "x"},
    {"times", "", "x"},
    {"x", "", "x"},
    {"plus", "", "+"},
    {"minus", "", "-"},
    {"over", "", "/"},
}};

// Phrases in which two numbers in a row are an hour and its minutes.
constexpr std::array<std::string_view, 3> k_clock_words = {"alarm", "wake me", "o'clock"};

std::optional<int> small_value(std::string_view w) {
    for (const auto& n : k_small)
        if (n.word == w) return n.value;
    return std::nullopt;
}
std::optional<int> scale_value(std::string_view w) {
    for (const auto& n : k_scales)
        if (n.word == w) return n.value;
    return std::nullopt;
}

std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// One token of the result: a number (with how it was spoken) or a word kept as it is.
struct Token {
    std::string text;
    bool number = false;
    bool single_word = false;  // the number was one word
    bool tens_only = false;    // "thirty": a minute count that may follow an hour
    std::int64_t value = 0;
    bool clock_minutes = false;  // "oh five": only ever minutes
    bool op = false;             // an arithmetic sign
};

// Reads one spoken number starting at words[i]; returns the token and the words it used.
std::optional<std::pair<Token, std::size_t>> read_number(const std::vector<std::string_view>& words,
                                                         std::size_t i) {
    const std::size_t start = i;
    std::int64_t total = 0;
    std::int64_t chunk = 0;
    bool any = false;
    // What the last word was: 0 none, 1 unit or teen, 2 tens, 3 hundred, 4 thousand/million.
    int last = 0;
    while (i < words.size()) {
        const auto w = words[i];
        if (const auto v = small_value(w)) {
            const bool unit = *v < 20;
            const bool fits = last == 0 || (last == 2 && unit && *v < 10 && *v > 0) ||
                              (last == 3 && chunk % 100 == 0) || last == 4;
            if (!fits) break;
            chunk += *v;
            last = unit ? 1 : 2;
            any = true;
        } else if (w == "a" && !any && i + 1 < words.size() && scale_value(words[i + 1])) {
            chunk = 1;
            last = 1;
            any = true;
        } else if (const auto s = scale_value(w)) {
            if (!any) break;
            if (*s == 100) {
                if (last == 3 || last == 4 || chunk >= 100 || chunk == 0) break;
                chunk *= 100;
                last = 3;
            } else {
                if (last == 4 || (chunk == 0 && total == 0)) break;
                total += (chunk == 0 ? 1 : chunk) * *s;
                chunk = 0;
                last = 4;
            }
        } else if (w == "and" && (last == 3 || last == 4) && i + 1 < words.size() &&
                   small_value(words[i + 1])) {
            // "one hundred and five"
        } else {
            break;
        }
        ++i;
    }
    if (!any) return std::nullopt;
    Token t;
    t.number = true;
    t.value = total + chunk;
    t.text = std::to_string(t.value);
    t.single_word = i - start == 1;
    t.tens_only = t.single_word && t.value >= 20 && t.value % 10 == 0;
    // Decimals: "three point five", "zero point two five".
    if (i + 1 < words.size() && words[i] == "point") {
        std::string digits;
        std::size_t j = i + 1;
        while (j < words.size()) {
            const auto v = small_value(words[j]);
            if (!v || *v > 9) break;
            digits += static_cast<char>('0' + *v);
            ++j;
        }
        if (!digits.empty()) {
            t.text += "." + digits;
            t.single_word = false;
            t.tens_only = false;
            i = j;
        }
    }
    return std::make_pair(t, i - start);
}

bool counted(std::string_view word) {
    for (auto c : k_counted)
        if (word == c || (word.size() == c.size() + 1 && word.starts_with(c) && word.back() == 's'))
            return true;
    return false;
}

}  // namespace

std::string written_numbers(std::string_view text) {
    const auto words = split(text);
    bool clock_phrase = false;
    for (auto c : k_clock_words)
        clock_phrase = clock_phrase || text.find(c) != std::string_view::npos;

    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < words.size()) {
        // Minutes spoken with "oh": "seven oh five".
        if (clock_phrase && words[i] == "oh" && !tokens.empty() && tokens.back().number &&
            i + 1 < words.size()) {
            const auto v = small_value(words[i + 1]);
            if (v && *v > 0 && *v < 10) {
                Token t;
                t.number = true;
                t.value = *v;
                t.text = "0" + std::to_string(*v);
                t.clock_minutes = true;
                tokens.push_back(t);
                i += 2;
                continue;
            }
        }
        if (auto read = read_number(words, i)) {
            tokens.push_back(read->first);
            i += read->second;
            continue;
        }
        Token t;
        t.text = std::string(words[i]);
        tokens.push_back(t);
        ++i;
    }

    // Operators between numbers; a lone "one" without a number beside it stays a word.
    std::vector<Token> out;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        Token t = tokens[k];
        if (!t.number) {
            for (const auto& op : k_operators) {
                if (t.text != op.first || out.empty() || !out.back().number) continue;
                const bool two = !op.second.empty();
                const std::size_t next = k + (two ? 2 : 1);
                if (two && (k + 1 >= tokens.size() || tokens[k + 1].text != op.second)) continue;
                if (next >= tokens.size() || !tokens[next].number) continue;
                t.text = std::string(op.sign);
                t.op = true;
                k = next - 1;
                break;
            }
            if (t.text == "percent" && !out.empty() && out.back().number) {
                out.back().text += "%";
                continue;
            }
        }
        out.push_back(t);
    }

    // Clock times: an hour of one word followed by its minutes, in alarm phrases.
    std::string result;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const Token& t = out[k];
        std::string piece = t.text;
        if (clock_phrase && t.number && t.single_word && t.value >= 0 && t.value <= 23 &&
            k + 1 < out.size() && out[k + 1].number) {
            const Token& m = out[k + 1];
            if (m.clock_minutes ||
                (m.value >= 10 && m.value <= 59 && m.text.find('.') == std::string::npos)) {
                piece = t.text + ":" + m.text;
                ++k;
            }
        } else if (t.number && t.single_word && t.value == 1) {
            const auto beside = [&](std::size_t j) { return out[j].op || out[j].number; };
            const bool in_sum = (k > 0 && beside(k - 1)) || (k + 1 < out.size() && beside(k + 1));
            const bool counts = k + 1 < out.size() && counted(out[k + 1].text);
            if (!in_sum && !counts) piece = "one";
        }
        if (!result.empty()) result += ' ';
        result += piece;
    }
    return result;
}

}  // namespace mavu
