// A deterministic stand-in for libFuzzer's driver, for compilers without -fsanitize=fuzzer:
// feeds a target's LLVMFuzzerTestOneInput with generated inputs (random bytes, tokens that mean
// something to the calculator, the converter, the script parser, the outside services' reply
// parsers and the settings reader, and mutations of corpus files and their lines). A watchdog
// ends the run when one input takes too long.
//
// fuzz_TARGET [--runs N] [--seed S] [--timeout SECONDS] [CORPUS_FILE...]
//
// Each corpus file is first run as it is. The input that aborts, hangs or ends in a sanitizer
// report is written to fuzz-crash-input in the working directory; `fuzz_TARGET --runs 0
// fuzz-crash-input` runs it again.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Present in a sanitizer build only.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

const char* const k_tokens[] = {
    "0",
    "1",
    "2",
    "7",
    "42",
    "3.5",
    ".5",
    "5.",
    "1e308",
    "1e-320",
    "-0",
    "999999999999999999999",
    "inf",
    "nan",
    "+",
    "-",
    "*",
    "/",
    "x",
    "÷",
    "^",
    "%",
    "(",
    ")",
    " ",
    "  ",
    "\t",
    "e",
    "E",
    "km",
    "miles",
    "meters",
    "kg",
    "pounds",
    "ounces",
    "celsius",
    "fahrenheit",
    "kelvin",
    "to",
    "in",
    "how",
    "many",
    "much",
    "is",
    "convert",
    "hectare",
    "litres",
    "cups",
    "per",
    "hour",
    "square",
    "cubic",
    "feet",
    "inches",
    "the",
    "of",
    "a",
    "half",
    "dozen",
    "hear",
    "hear ",
    "advance ",
    "clock 2024-05-01 09:00:00",
    "seed ",
    "missing ",
    "session ",
    "file /",
    "fail ",
    "unrecognised",
    "timeout",
    "mic-fail ",
    "battery ",
    " plugged",
    "brightness ",
    "endpoint ",
    "wiki ",
    " || ",
    "translate ",
    "geo city ",
    "geo lat ",
    "speed ",
    "exit ",
    "tray ",
    "Info",
    "dump",
    "discovery hold",
    "discovery release",
    "\n",
    "\\",
    "\\t",
    "\\n",
    "\\\\",
    "#",
    "😀",
    "🇺🇦",
    "é",
    "\xff",
    "\xc3",
    "\xed\xa0\x80",
    "\xf4\x90\x80\x80",
    "\0",
    ";",
    "&",
    "|",
    "$(id)",
    "`id`",
    "'",
    "\"",
    "<",
    ">",
    "*",
    "?",
    "~",
    "Mavu",
    "calculate",
    "what is",
    // Outside services' replies (JSON) and the settings file.
    "{",
    "}",
    "[",
    "]",
    ":",
    ",",
    "\"\"",
    "null",
    "true",
    "false",
    "-1e999",
    "\\u0000",
    "\\ud800",
    "\\\"",
    "\"text\":",
    "\"translatedText\":",
    "\"error\":",
    "\"extract\":",
    "\"type\":\"disambiguation\"",
    "\"title\":",
    "\"query\":{\"search\":[",
    "\"loc\":\"50.45,30.52\"",
    "\"city\":",
    ". ",
    "。",
    "..",
    "=",
    " = ",
    "https://",
    "http://",
    "google_maps",
    "recogniser",
    "translation_api_key",
};

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The input under way, for the crash handlers.
const std::string* g_current = nullptr;

// Only async-signal-safe calls: it runs from signal handlers and the sanitizers' death callback.
void keep_current_input() {
    if (!g_current) return;
    const int fd = open("fuzz-crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    (void)!write(fd, g_current->data(), g_current->size());
    close(fd);
    const char message[] = "fuzz driver: the input is in fuzz-crash-input\n";
    (void)!write(2, message, sizeof message - 1);
}

void on_alarm(int) {
    const char message[] = "fuzz driver: an input ran past the time-out (a hang)\n";
    (void)!write(2, message, sizeof message - 1);
    keep_current_input();
    _exit(3);
}

void on_abort(int signal_number) {
    keep_current_input();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

class Generator {
  public:
    Generator(std::uint64_t seed, std::vector<std::string> corpus)
        : m_rng(seed), m_corpus(std::move(corpus)) {}

    std::string next() {
        switch (pick(6)) {
            case 0:
                return random_bytes(pick(64));
            case 1:
            case 2:
                return tokens(1 + pick(12));
            default:
                return m_corpus.empty() ? tokens(1 + pick(12))
                                        : mutated(m_corpus[pick(m_corpus.size())]);
        }
    }

  private:
    std::size_t pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng);
    }

    std::string random_bytes(std::size_t n) {
        std::string s(n, '\0');
        for (auto& c : s) c = static_cast<char>(pick(256));
        return s;
    }

    std::string tokens(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            s += k_tokens[pick(std::size(k_tokens))];
            if (pick(2)) s += ' ';
        }
        if (pick(50) == 0) s += std::string(10000, "9(+a "[pick(5)]);
        return s;
    }

    std::string mutated(std::string s) {
        const std::size_t steps = 1 + pick(4);
        for (std::size_t i = 0; i < steps; ++i) {
            const std::size_t at = pick(s.size() + 1);
            switch (pick(5)) {
                case 0:  // insert a token
                    s.insert(at, k_tokens[pick(std::size(k_tokens))]);
                    break;
                case 1:  // drop a stretch
                    s.erase(at, pick(16));
                    break;
                case 2:  // flip a byte
                    if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
                    break;
                case 3:  // repeat a stretch
                    s.insert(at, s.substr(pick(s.size() + 1), pick(32)));
                    break;
                default:  // splice with another entry
                    if (!m_corpus.empty())
                        s.insert(at, m_corpus[pick(m_corpus.size())].substr(0, pick(200)));
            }
        }
        return s;
    }

    std::mt19937_64 m_rng;
    std::vector<std::string> m_corpus;
};

}  // namespace

int main(int argc, char** argv) {
    long runs = 10000;
    std::uint64_t seed = 1;
    unsigned timeout = 10;
    std::vector<std::string> corpus;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atol(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--timeout" && i + 1 < argc) {
            timeout = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            const std::string whole = read_file(argv[i]);
            files.push_back(whole);
            corpus.push_back(whole);
            std::istringstream lines(whole);
            for (std::string line; std::getline(lines, line);) corpus.push_back(line);
        }
    }
    signal(SIGALRM, on_alarm);
    // A sanitizer's report ends the process through its own handlers, not through abort().
    signal(SIGABRT, on_abort);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(keep_current_input);
    const auto run_one = [&](const std::string& input) {
        g_current = &input;
        alarm(timeout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        alarm(0);
        g_current = nullptr;
    };
    for (const auto& file : files) run_one(file);
    Generator generate(seed, std::move(corpus));
    for (long run = 0; run < runs; ++run) run_one(generate.next());
    std::printf("fuzz driver: %zu corpus files and %ld inputs, seed %llu, no crash or hang\n",
                files.size(), runs, static_cast<unsigned long long>(seed));
    return 0;
}
