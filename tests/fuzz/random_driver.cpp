// A deterministic stand-in for libFuzzer's driver, for compilers without -fsanitize=fuzzer:
// feeds a target's LLVMFuzzerTestOneInput with generated inputs (random bytes, tokens that mean
// something to the calculator, the converter and the script parser, and mutations of corpus
// files and their lines). A watchdog ends the run when one input takes too long.
//
// fuzz_TARGET [--runs N] [--seed S] [--timeout SECONDS] [CORPUS_FILE...]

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
};

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void on_alarm(int) {
    const char message[] = "fuzz driver: an input ran past the time-out (a hang)\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(3);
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
            corpus.push_back(whole);
            std::istringstream lines(whole);
            for (std::string line; std::getline(lines, line);) corpus.push_back(line);
        }
    }
    signal(SIGALRM, on_alarm);
    Generator generate(seed, std::move(corpus));
    for (long run = 0; run < runs; ++run) {
        const std::string input = generate.next();
        alarm(timeout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    alarm(0);
    std::printf("fuzz driver: %ld inputs, seed %llu, no crash or hang\n", runs,
                static_cast<unsigned long long>(seed));
    return 0;
}
