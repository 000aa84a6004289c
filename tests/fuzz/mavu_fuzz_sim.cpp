// Drives the whole assistant through the simulation with generated scripts: utterances made of
// the scenarios' own phrases and words, digits, operators, emoji, invalid UTF-8, 10 000-character
// lines and shell metacharacters, mixed with the directives that move time and the simulated
// world, so that timers, alarms and the other workers fire. Each script runs in a child process
// of its own under a watchdog; a signal, a sanitizer report or an unexpected status is a crash,
// running past the time-out a hang. Failing scripts are kept for replay with
// `mavu --simulate FILE`.
//
// mavu_fuzz_sim [--utterances N] [--seed S] [--timeout SECONDS] [--keep DIR] [--phrases DIR]

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/simulate.h"

namespace {

namespace fs = std::filesystem;

// Pieces are joined into utterances as they stand, and escaped() later makes them fit a script
// line. "\\t" and "\\n" are a backslash and a letter here, so they reach the script as escapes.
// "*" is listed twice and is drawn twice as often. No piece may be empty, or the long-line loop in
// utterance() could run forever.
const char* const k_pieces[] = {
    "0",
    "1",
    "2",
    "3",
    "7",
    "10",
    "12",
    "42",
    "100",
    "3.5",
    "-4",
    "1e308",
    "0.0001",
    "1/2",
    "999999999999999999999999",
    "plus",
    "minus",
    "times",
    "divided by",
    "+",
    "-",
    "*",
    "/",
    "x",
    "÷",
    "^",
    "%",
    "=",
    "(",
    ")",
    "😀",
    "🇺🇦",
    "👍🏽",
    "é",
    "ß",
    "日本",
    "\xff",
    "\xc3",
    "\xed\xa0\x80",
    "\xf4\x90\x80\x80",
    "\xe2\x82",
    ";",
    "&",
    "&&",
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
    "$HOME",
    "\\",
    "\\t",
    "\\n",
    "\\\\",
    "#",
    "--help",
    "-rf",
    "../..",
    "C:\\Windows",
    "/etc/passwd",
    "%s%n",
    "{}",
    "[",
    "]",
    "null",
    "minutes",
    "seconds",
    "hours",
    "km",
    "miles",
    "to",
    "in",
    "the",
    "a",
    "and",
};

// Each prefix carries its own trailing space. The empty one leaves about a fifth of the utterances
// without a wake word.
const char* const k_wake[] = {"Mavu ", "mavu ", "MAVU ", "Mavu, ", ""};

// Whole directives, written to the script without escaping, so an entry must not contain a line
// break.
const char* const k_world[] = {
    "battery 55 plugged",
    "battery 7 unplugged",
    "battery none",
    "brightness 0",
    "brightness 100",
    "endpoint -20",
    "endpoint 0",
    "endpoint -96",
    "geo city Kyiv",
    "geo lat 1&tbm=isch#x",
    "geo lng 30.5",
    "geo-fail Could not resolve host",
    "wiki A summary. || A sentence.",
    "wiki-fail HTTP 503",
    "translate Bonjour",
    "translate-fail timed out",
    "speed 1000000 200000",
    "speed-fail upload reset",
    "exit 1",
    "exit 0",
    "tray Info",
    "tray Help",
    "tray Open Mavu",
    "tray Open Support",
    "dump",
    "fail unrecognised nothing",
    "fail request no network",
    "fail timeout slow",
    "fail reset x",
    "fail oserror broken",
    "fail other odd",
    "mic-fail [Errno -9999] Unanticipated host error",
};

// scripts and utterances count everything generated, failing scripts included; a failing script
// adds to just one of the other four.
struct Figures {
    long scripts = 0, utterances = 0, crashes = 0, hangs = 0, sanitizer_reports = 0,
         script_errors = 0;
};

// Builds scripts from one random stream that runs on from script to script, so the tenth script
// depends on the nine before it. The same seed repeats a run only with the same phrases, the same
// tables and the same order of draws; an added pick() shifts all that follows.
class ScriptMaker {
  public:
    ScriptMaker(std::uint64_t seed, std::vector<std::string> phrases)
        : m_rng(seed), m_phrases(std::move(phrases)) {
        // Reads m_phrases, because the parameter has already been moved from.
        for (const auto& p : m_phrases) {
            std::istringstream words(p);
            for (std::string w; words >> w;) m_words.push_back(w);
        }
        // pick(0) returns 0, which would index an empty vector, so both lists get an entry. The
        // words are split off before this, so without phrases the only word is "hello".
        if (m_phrases.empty()) m_phrases.push_back("what is 2 plus 2");
        if (m_words.empty()) m_words.push_back("hello");
    }

    // A script of about `hears` utterances; counts them in *made.
    std::string make(int hears, int* made) {
        std::string s = "seed " + std::to_string(pick(1000000)) + "\n";
        // One script in four starts 1 to 50 seconds before the new year, so its dates roll over
        // early. 10 + pick(50) gives 10 to 59, which keeps the seconds at two digits.
        if (pick(4) == 0) s += "clock 2024-12-31 23:59:" + std::to_string(10 + pick(50)) + "\n";
        *made = 0;
        // Only hear lines count towards the target, so a script ends with one and no advance
        // follows the last utterance. Of 100 rolls, about 12 move time, 8 change the world and 80
        // speak.
        while (*made < hears) {
            const auto roll = pick(100);
            if (roll < 12) {
                // Enough time for timers, alarms and reminders to ring, sometimes much more.
                const std::uint64_t seconds = pick(10) == 0 ? pick(200000) : pick(4000);
                // Up to 3999 seconds, a little over an hour, or in one case of ten up to 199999,
                // more than two days. A third of the advances end in a quarter second, to leave
                // whole-second steps.
                s += "advance " + std::to_string(seconds) + (pick(3) ? "" : ".25") + "\n";
            } else if (roll < 20) {
                s += std::string(k_world[pick(std::size(k_world))]) + "\n";
            } else {
                s += "hear " + escaped(utterance()) + "\n";
                ++*made;
            }
        }
        return s;
    }

  private:
    std::size_t pick(std::size_t n) {
        // The bounds are inclusive, hence n - 1, which would wrap round to a huge value for n ==
        // 0.
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng);
    }

    std::string utterance() {
        std::string u = k_wake[pick(std::size(k_wake))];
        // Shares out of 100: 35 a phrase unchanged, 25 a phrase altered, 37 a mix of one to eight
        // words and pieces, 3 a very long line.
        const auto roll = pick(100);
        if (roll < 35) {
            u += m_phrases[pick(m_phrases.size())];
        } else if (roll < 60) {
            // A known phrase with a few words or pieces changed.
            std::istringstream in(m_phrases[pick(m_phrases.size())]);
            for (std::string w; in >> w;) {
                // Of ten words, on average one is dropped, one becomes a piece, one becomes
                // another word, one is kept with a piece after it and six stay. If all are
                // dropped, only the wake prefix is left, which may be empty.
                const auto r = pick(10);
                if (r == 0) continue;
                u += (r == 1 ? piece() : r == 2 ? word() : w) + " ";
                if (r == 3) u += piece() + " ";
            }
        } else if (roll < 97) {
            const auto n = 1 + pick(8);
            for (std::size_t i = 0; i < n; ++i) u += (pick(2) ? word() : piece()) + " ";
        } else {
            // A 10 000-character line.
            const std::string unit = pick(2) ? word() + " " : piece();
            while (u.size() < 10000) u += unit;
        }
        return u;
    }

    std::string word() { return m_words[pick(m_words.size())]; }
    std::string piece() { return k_pieces[pick(std::size(k_pieces))]; }

    // A script line ends at a line break, and its text reads \t, \n and \\ as escapes.
    static std::string escaped(const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // A raw line break would end the hear line and turn the rest of the utterance into a
            // directive.
            if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                // getline leaves the carriage return on phrases read from files with CRLF line
                // ends.
                out += ' ';
            } else if (c == '\\') {
                // In the piece \n the backslash precedes an escape letter and stays single. In
                // C:\Windows it precedes W, so it is doubled and read back as a plain backslash.
                const bool escape =
                    i + 1 < text.size() &&
                    (text[i + 1] == 't' || text[i + 1] == 'n' || text[i + 1] == '\\');
                out += escape ? "\\" : "\\\\";  // keep the escapes the pieces meant
            } else {
                out += c;
            }
        }
        return out;
    }

    std::mt19937_64 m_rng;
    std::vector<std::string> m_phrases;
    std::vector<std::string> m_words;
};

std::vector<std::string> phrases_of(const fs::path& folder) {
    std::vector<std::string> phrases;
    std::error_code ec;
    // With ec, a folder that can't be opened gives an empty range instead of an exception, and
    // ScriptMaker then falls back on its own phrase.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".sim") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("hear ", 0) == 0) phrases.push_back(line.substr(5));
    }
    // Directory order is unspecified; without the sort one seed could give different scripts on
    // two machines. Duplicates stay, so phrases common in the scenarios are drawn more often.
    std::sort(phrases.begin(), phrases.end());
    return phrases;
}

bool has_sanitizer_report(const std::string& err) {
    // The text is searched because a sanitizer set to continue after a report can still let the
    // process exit with 0.
    for (const char* mark : {"Sanitizer", "runtime error:"})
        if (err.find(mark) != std::string::npos) return true;
    return false;
}

std::string read_all(const fs::path& path) {
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Outcome { Ran, ScriptError, Crash, Hang, SanitizerReport };

// Runs one script in a child process; the child's standard error goes to err_path.
Outcome run_one(const std::string& script, const fs::path& work, double timeout_s) {
    const fs::path err_path = work / "err.txt";
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        // Every script reuses this file, and O_TRUNC keeps an earlier script's report from being
        // read as this one's.
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips the exit handlers and buffered output inherited from the parent. The parent
        // sees 90, neither 0 nor 2, and counts a crash.
        if (null < 0 || err < 0) _exit(90);
        dup2(null, 1);
        dup2(err, 2);
        std::istringstream in(script);
        std::ofstream out("/dev/null");
        mavu::SimulateOptions options;
        // Keeps the log in the scratch folder, which main() removes at the end.
        options.log_path = (work / "mavu_logs.log").string();
        const int rc = mavu::simulate(in, "fuzz.sim", out, std::cerr, options);
        std::cout.flush();
        std::cerr.flush();
        // Ends as `mavu --simulate` does, leak checks at exit included.
        std::exit(rc);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs. Asking before looking at the clock means
        // that a child found finished is judged by its status, even if the deadline has just
        // passed.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits for the killed child to be reaped, so that no zombie process stays behind.
            waitpid(pid, &status, 0);
            return Outcome::Hang;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string err = read_all(err_path);
    // Comes before the status checks, because a sanitizer often ends the process with a signal or
    // a non-zero status, which would be counted as a crash.
    if (has_sanitizer_report(err)) return Outcome::SanitizerReport;
    if (WIFSIGNALED(status)) return Outcome::Crash;
    // WEXITSTATUS has a meaning only once a signal has been ruled out above.
    if (WEXITSTATUS(status) == 2) return Outcome::ScriptError;
    if (WEXITSTATUS(status) != 0) return Outcome::Crash;
    return Outcome::Ran;
}

}  // namespace

int main(int argc, char** argv) {
    long utterances = 1000;
    std::uint64_t seed = 1;
    double timeout_s = 60;
    fs::path keep = "fuzz-failures";
    fs::path phrases_dir = MAVU_SCENARIOS_DIR;
    // Options are name and value pairs, so i moves by two and argv[i + 1] exists inside the loop.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--utterances") {
            utterances = std::atol(argv[i + 1]);
        } else if (arg == "--seed") {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (arg == "--timeout") {
            timeout_s = std::atof(argv[i + 1]);
        } else if (arg == "--keep") {
            keep = argv[i + 1];
        } else if (arg == "--phrases") {
            phrases_dir = argv[i + 1];
        } else {
            std::cerr << "usage: mavu_fuzz_sim [--utterances N] [--seed S] [--timeout SECONDS] "
                         "[--keep DIR] [--phrases DIR]\n";
            return 2;
        }
    }
    // The process id keeps runs side by side from sharing err.txt and the log.
    const fs::path work = fs::temp_directory_path() / ("mavu-fuzz-" + std::to_string(getpid()));
    fs::create_directories(work);
    ScriptMaker maker(seed, phrases_of(phrases_dir));
    Figures f;
    const auto start = std::chrono::steady_clock::now();
    // Whole scripts are run, so the total can pass the target: with 1000, the lengths 20, 21, 22
    // and so on reach 986 after 29 scripts and 1035 after 30.
    while (f.utterances < utterances) {
        int hears = 0;
        const std::string script = maker.make(20 + static_cast<int>(f.scripts % 80), &hears);
        const Outcome outcome = run_one(script, work, timeout_s);
        ++f.scripts;
        f.utterances += hears;
        if (outcome == Outcome::Ran) continue;
        const char* what = outcome == Outcome::Hang          ? "hang"
                           : outcome == Outcome::Crash       ? "crash"
                           : outcome == Outcome::ScriptError ? "script-error"
                                                             : "sanitizer";
        f.hangs += outcome == Outcome::Hang;
        f.crashes += outcome == Outcome::Crash;
        f.script_errors += outcome == Outcome::ScriptError;
        f.sanitizer_reports += outcome == Outcome::SanitizerReport;
        fs::create_directories(keep);
        // f.scripts has already been raised, so a crash in the first script of seed 1 is kept as
        // crash-1-1.sim.
        const fs::path kept = keep / (std::string(what) + "-" + std::to_string(seed) + "-" +
                                      std::to_string(f.scripts) + ".sim");
        std::ofstream(kept, std::ios::binary) << script;
        std::error_code ec;
        // Must happen before the next script truncates err.txt. A failed copy is ignored, so the
        // run goes on, and overwriting lets a repeated seed replace its earlier files.
        fs::copy_file(work / "err.txt", kept.string() + ".err",
                      fs::copy_options::overwrite_existing, ec);
        std::cerr << what << ": " << kept.string() << "\n";
    }
    fs::remove_all(work);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "mavu_fuzz_sim: seed %llu: %ld scripts, %ld utterances in %.1f s; crashes %ld, hangs %ld, "
        "sanitizer reports %ld, script errors %ld\n",
        static_cast<unsigned long long>(seed), f.scripts, f.utterances, seconds, f.crashes, f.hangs,
        f.sanitizer_reports, f.script_errors);
    // Script errors fail the run too, since they mean the generator wrote a line that the
    // simulation refused.
    return f.crashes + f.hangs + f.sanitizer_reports + f.script_errors == 0 ? 0 : 1;
}
