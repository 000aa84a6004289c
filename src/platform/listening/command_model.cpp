/*
 * Builds, stores and reads back the files of a speech model made from rule texts. The texts become
 * a corpus of word lists, and the corpus gives both the trigram model and the words that must have
 * a pronunciation. Pronunciations come from the general dictionary first and from espeak-ng for
 * corpus words it lacks. A separate pass over the same texts records which words keep their
 * capitals. The copy of the texts doubles as the mark of a finished build: it is removed first and
 * written last, and the check for an up-to-date model compares against it.
 */
#include "platform/listening/command_model.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include <sphinxbase/err.h>
#include <sphinxbase/logmath.h>
#include <sphinxbase/ngram_model.h>

#include "platform/listening/arpa_model.h"
#include "platform/listening/program_output.h"
#include "platform/paths.h"

namespace mavu::platform::listening {
namespace {

namespace fs = std::filesystem;

// Entry n - 1 holds the word for n, so "one" is at index 0 and "nineteen" at 18.
constexpr std::array<const char*, 19> k_units = {
    "one",     "two",     "three",     "four",     "five",    "six",      "seven",
    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen", "fourteen",
    "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Entry n / 10 - 2 holds the word for the tens of n, from 20 up.
constexpr std::array<const char*, 8> k_tens = {"twenty", "thirty",  "forty",  "fifty",
                                               "sixty",  "seventy", "eighty", "ninety"};

// Spoken numbers in the forms the number rules read once they are written as digits.
constexpr std::array<const char*, 12> k_number_templates = {
    "# times # plus #",
    "# times #",
    "# plus #",
    "# minus #",
    "# divided by #",
    "# multiplied by #",
    "set a timer for # minutes",
    "set a timer for # seconds",
    "set an alarm for # #",
    "remind me in # minutes",
    "convert # miles to kilometers",
    "volume # percent",
};

// The spoken form of n in 1..99.
std::string number_words(unsigned n) {
    // Zero has no entry, and n - 1 would wrap around, so callers must keep n at 1 or more. For 42
    // the lines below take k_tens[2], "forty", and k_units[1], "two"; for 40 the remainder is zero
    // and "forty" stands alone.
    if (n < 20) return k_units[n - 1];
    std::string out = k_tens[n / 10 - 2];
    if (n % 10) out += std::string(" ") + k_units[n % 10 - 1];
    return out;
}

// espeak-ng's mnemonics, longest first within each leading character so that "aI@" wins over
// "aI" and "a".
struct PhoneMap {
    // The text to match at the current position. Its CMU side may be two phones with a space
    // between them, as "aI@" gives "AY ER".
    std::string_view espeak;
    std::string_view cmu;
};
// The array size must equal the number of entries: a spare one would be empty, match at every
// position with length zero and keep cmu_phones_from_espeak from moving forward.
constexpr std::array<PhoneMap, 76> k_phones = {{
    {"aI@", "AY ER"}, {"aI3", "AY ER"}, {"aU@", "AW ER"}, {"i@3", "IH R"}, {"aI", "AY"},
    {"aU", "AW"},     {"a#", "AH"},     {"a2", "AH"},     {"aa", "AE"},    {"a", "AE"},
    {"A@", "AA R"},   {"A:", "AA"},     {"A", "AA"},      {"e@", "EH R"},  {"eI", "EY"},
    {"e#", "EH"},     {"e", "EH"},      {"E", "EH"},      {"i@", "IH R"},  {"i:", "IY"},
    {"i", "IY"},      {"I#", "IH"},     {"I2", "IH"},     {"I", "IH"},     {"O@", "AO R"},
    {"O:", "AO"},     {"OI", "OY"},     {"O", "AO"},      {"o@", "AO R"},  {"oU", "OW"},
    {"o", "OW"},      {"0", "AA"},      {"u:", "UW"},     {"u", "UW"},     {"U@", "UH R"},
    {"U", "UH"},      {"V", "AH"},      {"3:", "ER"},     {"3", "ER"},     {"@L", "AH L"},
    {"@5", "AH L"},   {"@2", "AH"},     {"@", "AH"},      {"tS", "CH"},    {"t#", "T"},
    {"t2", "T"},      {"t", "T"},       {"dZ", "JH"},     {"d#", "D"},     {"d", "D"},
    {"p", "P"},       {"b", "B"},       {"k", "K"},       {"g", "G"},      {"f", "F"},
    {"v", "V"},       {"T", "TH"},      {"D", "DH"},      {"s", "S"},      {"z", "Z"},
    {"S", "SH"},      {"Z", "ZH"},      {"h", "HH"},      {"m", "M"},      {"n-", "N"},
    {"n", "N"},       {"N", "NG"},      {"l-", "L"},      {"l", "L"},      {"r-", "R"},
    {"r", "R"},       {"w", "W"},       {"j", "Y"},       {"x", "K"},      {"C", "HH"},
    {"R", "R"},
}};

// The entries of the dictionary whose words are in the set ("read(2) R EH D" included), and
// the words it has.
struct DictionaryPart {
    // Whole dictionary lines, each ended by a newline, so that build_command_model can append its
    // own entries directly.
    std::string entries;
    std::set<std::string> found;
};

// Reads the dictionary line by line and keeps just the wanted lines, so the full file is not held
// in memory. The comparison is exact, so the words must be in the dictionary's own case.
DictionaryPart dictionary_part(const std::string& path, const std::set<std::string>& words) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the dictionary " + path);
    DictionaryPart part;
    for (std::string line; std::getline(in, line);) {
        // Cutting at "(" as well as at blanks makes "read(2)" count as "read", which keeps
        // alternative pronunciations with their word.
        auto word = line.substr(0, line.find_first_of(" \t("));
        if (!words.count(word)) continue;
        part.entries += line + '\n';
        part.found.insert(std::move(word));
    }
    return part;
}

// The content of the texts file, compared byte for byte by command_model_current. Reordering the
// texts, repeating one or changing k_general_words therefore makes a stored model out of date.
std::string joined_texts(const std::vector<std::string>& texts) {
    // The first line names how the model was built, so that a model built another way (by an
    // older program) counts as out of date.
    std::string all = "command model 2, " + std::to_string(k_general_words) + " general words\n";
    for (const auto& t : texts) all += t + "\n";
    return all;
}

}  // namespace

GeneralModel GeneralModel::installed() {
    // The two literals are joined at compile time, so the macro must expand to a string literal.
    const std::string root = MAVU_SPHINX_MODEL_DIR "/en-us";
    return {root + "/en-us", root + "/cmudict-en-us.dict", root + "/en-us.lm.bin"};
}

// Returns a message for the first path not found, in the order listed. The acoustic folder is
// judged by its mdef file, and a path that cannot be examined counts as missing instead of
// throwing.
std::optional<std::string> GeneralModel::missing() const {
    for (const auto& path : {acoustic + "/mdef", dictionary, language_model}) {
        std::error_code ec;
        if (!fs::exists(path, ec)) return path + " is missing (Debian package pocketsphinx-en-us)";
    }
    return std::nullopt;
}

std::string default_command_model_dir() {
    std::string cache = platform::cache_folder(platform::process_environment);
    // Without a home folder the model is still built, below the working folder.
    if (cache.empty()) cache = platform::join_path(".cache", "mavu");
    return platform::join_path(cache, "language-model");
}

// Splits at white space, and judges each word as a whole. "Set 5 alarms, don't!" gives "set",
// "alarms" and "don't".
std::vector<std::string> corpus_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // Goes false once the current word holds a digit or sign; the whole word is then left out, so
    // "mp3" does not turn into "mp". The four punctuation marks vanish without splitting or
    // spoiling a word: "a.m." becomes "am".
    bool kept = true;
    const auto flush = [&] {
        if (!word.empty() && kept) words.push_back(word);
        word.clear();
        kept = true;
    };
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isspace(c)) {
            flush();
        } else if (std::isalpha(c) || c == '\'') {
            word += static_cast<char>(std::tolower(c));
        } else if (c != '.' && c != ',' && c != '?' && c != '!') {
            // Digits and signs: the recogniser writes them from spoken words, never hears them.
            kept = false;
        }
    }
    // The last word has no white space after it to end it.
    flush();
    return words;
}

// A text such as "Open the door" yields three sentences: as it is, after "mavu" and after "hey
// mavu". A text that already starts with "mavu" yields one.
std::vector<std::vector<std::string>> command_corpus(const std::vector<std::string>& texts) {
    std::vector<std::vector<std::string>> corpus;
    for (const auto& text : texts) {
        auto words = corpus_words(text);
        // A text of digits and signs alone leaves no words, and front() below needs at least one.
        if (words.empty()) continue;
        corpus.push_back(words);
        if (words.front() != "mavu") {
            words.insert(words.begin(), "mavu");
            corpus.push_back(words);
            words.insert(words.begin(), "hey");
            corpus.push_back(words);
        }
    }
    // Every number once in every place of every form, so that no number is likelier than
    // another after "times" or "for".
    for (const char* pattern : k_number_templates) {
        // Each place is shifted by 37 from the one before, so a sentence mixes different numbers
        // while every place still runs through 1 to 99 once. In round 0 the three places of "#
        // times # plus #" get 1, 38 and 75; in round 98 they get 99, 37 and 74.
        for (unsigned round = 0; round < 99; ++round) {
            std::string sentence;
            unsigned place = 0;
            for (const char* c = pattern; *c; ++c)
                sentence += *c == '#' ? number_words((round + 37u * place++) % 99u + 1u)
                                      : std::string(1, *c);
            corpus.push_back(corpus_words(sentence));
        }
    }
    return corpus;
}

// Works in two passes, since the choice for a word depends on its count over all the texts: the
// first counts spellings, the second picks the written forms.
std::map<std::string, std::string> written_forms(const std::vector<std::string>& texts) {
    const auto lower_case = [](const std::string& word) {
        std::string lower;
        for (const char c : word)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    };
    // True for a capital anywhere in the word, not just at its start.
    const auto capitalised = [&](const std::string& word) { return lower_case(word) != word; };
    // A plain word: letters and apostrophes only, as the decoder writes it.
    const auto plain = [](const std::string& word) {
        // corpus_words drops punctuation, so an equal length shows that nothing was removed.
        // "Mavu," shrinks from five characters to four and is not plain; it is not counted, and it
        // ends a run of capitalised words.
        const auto words = corpus_words(word);
        return words.size() == 1 && words[0].size() == word.size();
    };
    std::vector<std::vector<std::string>> split;
    std::map<std::string, int> capitals_ahead;  // by lower-case form: with capitals less without
    for (const auto& text : texts) {
        std::istringstream in(text);
        auto& words = split.emplace_back(std::istream_iterator<std::string>(in),
                                         std::istream_iterator<std::string>());
        for (const auto& word : words)
            if (plain(word)) capitals_ahead[lower_case(word)] += capitalised(word) ? 1 : -1;
    }
    std::map<std::string, std::string> casing;
    for (const auto& words : split)
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!plain(words[i]) || !capitalised(words[i])) continue;
            // With "Open the door" and "open the window", "open" counts 1 - 1 = 0, a tie. "Open"
            // then stands in no run and gets no entry.
            const std::string lower = lower_case(words[i]);
            // The spelling most texts use; a tie is lower case.
            if (capitals_ahead[lower] > 0) {
                // emplace leaves an existing entry alone, so the first spelling met wins.
                casing.emplace(lower, words[i]);
                continue;
            }
            // A word written in lower case as often keeps its capital only inside the run of
            // capitalised words it stands in ("New Year", "Google Translate").
            std::size_t first = i, last = i;
            while (first > 0 && plain(words[first - 1]) && capitalised(words[first - 1])) --first;
            while (last + 1 < words.size() && plain(words[last + 1]) &&
                   capitalised(words[last + 1]))
                ++last;
            // A run of one word has no neighbours to justify its capital.
            if (first == last) continue;
            // The key covers the full run, including words that also have an entry of their own.
            // Several words of one run may arrive here with the same key, and emplace ignores the
            // repeats.
            std::string key = lower_case(words[first]), written = words[first];
            for (std::size_t k = first + 1; k <= last; ++k) {
                key += ' ' + lower_case(words[k]);
                written += ' ' + words[k];
            }
            casing.emplace(key, written);
        }
    return casing;
}

// Takes the longest mnemonic at each position and skips a character that starts none. "m'A:vu:"
// reads as m, a skipped stress mark, A:, v and u:, which gives "M AA V UW". Text without a known
// mnemonic gives an empty string.
std::string cmu_phones_from_espeak(std::string_view espeak) {
    std::string out;
    std::string last;
    std::size_t i = 0;
    while (i < espeak.size()) {
        const PhoneMap* found = nullptr;
        // The whole table is scanned and the longest match kept, so the result does not depend on
        // the order of the entries.
        for (const auto& p : k_phones) {
            if (espeak.substr(i).starts_with(p.espeak) &&
                (!found || p.espeak.size() > found->espeak.size()))
                found = &p;
        }
        if (!found) {
            ++i;  // stress marks, syllable and word breaks, length marks on their own
            continue;
        }
        // Moves on before the test for doubles, so that a dropped consonant is still consumed.
        // Skipped marks leave `last` as it was, so "d'd" also becomes one D; repeated vowels stay.
        i += found->espeak.size();
        // espeak writes a doubled consonant across a syllable break ("dd"); CMU has one.
        if (std::string(found->cmu) == last && found->cmu.find(' ') == std::string_view::npos &&
            found->cmu.size() <= 2 &&
            std::string_view("AEIOU").find(found->cmu[0]) == std::string_view::npos)
            continue;
        if (!out.empty()) out += ' ';
        out += found->cmu;
        last = std::string(found->cmu);
    }
    return out;
}

std::string espeak_phonemes(const std::string& word) {
    // -q stops the program from speaking and -x makes it print its phoneme mnemonics, which are
    // then trimmed of surrounding white space.
    auto text = program_output({"espeak-ng", "-q", "-x", "-v", "en-us", word});
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.erase(0, 1);
    return text;
}

std::vector<std::string> likeliest_words(const GeneralModel& general, std::size_t n) {
    // The library's progress lines would go to the terminal.
    FILE* const log = err_get_logfp();
    err_set_logfp(nullptr);
    logmath_t* logmath = logmath_init(1.0001, 0, 0);
    ngram_model_t* model =
        ngram_model_read(nullptr, general.language_model.c_str(), NGRAM_AUTO, logmath);
    logmath_free(logmath);  // the model holds its own reference
    // Restored before the check below, so that a failed read does not leave the library's log
    // switched off.
    err_set_logfp(log);
    if (!model) throw std::runtime_error("cannot read " + general.language_model);
    std::vector<std::pair<std::int32_t, std::string>> scored;
    // The first count is that of the single words, whose ids run from 0.
    const auto count = static_cast<std::int32_t>(ngram_model_get_counts(model)[0]);
    for (std::int32_t id = 0; id < count; ++id) {
        const char* word = ngram_word(model, id);
        if (!word || word[0] == '<') continue;  // <s>, </s>, <UNK>
        // The null ends an empty history, so this is the word's score on its own. The text is
        // copied into the pair, because the model that owns it is freed below.
        scored.emplace_back(ngram_score(model, word, nullptr), word);
    }
    ngram_model_free(model);
    // Larger scores are likelier. Equal ones keep the model's order, which makes the selection
    // repeatable.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> words;
    for (std::size_t i = 0; i < std::min(n, scored.size()); ++i)
        words.push_back(std::move(scored[i].second));
    return words;
}

// An unreadable texts file means not current. The other three files are checked for presence
// alone, relying on build_command_model writing the texts last.
bool command_model_current(const CommandModelFiles& files, const std::vector<std::string>& texts) {
    std::ifstream in(files.texts(), std::ios::binary);
    if (!in) return false;
    std::ostringstream stored;
    stored << in.rdbuf();
    std::error_code ec;
    return stored.str() == joined_texts(texts) && fs::exists(files.arpa(), ec) &&
           fs::exists(files.dictionary(), ec) && fs::exists(files.casing(), ec);
}

void build_command_model(const CommandModelFiles& files, const std::vector<std::string>& texts,
                         const GeneralModel& general) {
    fs::create_directories(files.dir);
    // Until the texts are written again, the folder holds no complete model.
    std::error_code ec;
    fs::remove(files.texts(), ec);
    const auto corpus = command_corpus(texts);
    // Kept apart from the larger vocabulary because only corpus words are sent to espeak-ng; a
    // likely general word without a dictionary entry is simply left out.
    std::set<std::string> corpus_vocabulary;
    for (const auto& s : corpus) corpus_vocabulary.insert(s.begin(), s.end());
    auto vocabulary = corpus_vocabulary;
    for (auto& word : likeliest_words(general, k_general_words)) vocabulary.insert(std::move(word));

    auto [dictionary, known] = dictionary_part(general.dictionary, vocabulary);
    // Words no dictionary has ("mavu", site names) are spoken as espeak-ng speaks them.
    for (const auto& word : corpus_vocabulary) {
        if (known.count(word)) continue;
        const auto phones = cmu_phones_from_espeak(espeak_phonemes(word));
        // A word for which no phones were found gets no entry, since a dictionary line needs a
        // pronunciation.
        if (!phones.empty()) dictionary += word + ' ' + phones + '\n';
    }

    const auto casing = written_forms(texts);

    // Writes beside the target and renames over it, so a failed write leaves the file under its
    // final name untouched. The stream is closed before it is tested, so that errors from the last
    // flush are noticed too.
    const auto write = [&](const std::string& path, const std::string& content) {
        const std::string temporary = path + ".new";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temporary);
        fs::rename(temporary, path);
    };
    write(files.arpa(), arpa_trigram_model(corpus));
    write(files.dictionary(), dictionary);
    std::string casing_text;
    // A tab parts the two forms because a key can itself hold spaces, as "new year" does.
    for (const auto& [lower, written] : casing) casing_text += lower + '\t' + written + '\n';
    write(files.casing(), casing_text);
    // Last: its presence says the rest is complete.
    write(files.texts(), joined_texts(texts));
}

std::string rebuild_default_command_model(const std::vector<std::string>& texts) {
    const auto general = GeneralModel::installed();
    // Tested before the build starts, since the build first removes the texts file: a missing
    // general model thus leaves an earlier command model usable.
    if (const auto missing = general.missing()) throw std::runtime_error(*missing);
    const CommandModelFiles files{default_command_model_dir()};
    build_command_model(files, texts, general);
    return files.dir;
}

// Splits each line at its first tab, the format build_command_model writes. A missing file gives
// an empty table, and a line without a tab is passed over.
std::map<std::string, std::string> read_casing(const CommandModelFiles& files) {
    std::map<std::string, std::string> casing;
    std::ifstream in(files.casing());
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) casing[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return casing;
}

}  // namespace mavu::platform::listening
