// Runs a corpus of utterances through both full rule lists on the simulated platform, with the
// trace thrown away, and prints the microseconds each utterance takes. The simulated services
// take no real time, so the figure is the cost of matching plus the handlers' own work. Each
// utterance is timed from the listening loop's hand-over (already normalised) to the end of
// the list.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/families.h"
#include "core/text.h"
#include "core/turn.h"
#include "platform/sim/sim_platform.h"

namespace {

const std::vector<std::string> k_corpus = {
    "what time is it",
    "Mavu what time is it",
    "Mavu say hello there",
    "say it is essay time",
    "Mavu write hello world",
    "write this down please",
    "Mavu remember that I am tired",
    "you remembered",
    "repeat what I said",
    "Mavu repeat",
    "open YouTube",
    "Mavu open google.com",
    "what is the weather in Paris",
    "how far is it to Rome",

    "add milk to my list",
    "roll a dice",
    "flip a coin",
    "rock paper scissors",
    "pieces",
    "Mavu pieces",
    "scroll down",
    "volume up",
    "mute",
    "next song",
    "open telegram",
    "Mavu open VLC player",
    "thank you",
    "tell me about Mars",
    "who is Ada Lovelace",
    "search for cheap flights",
    "goodbye",
    "hello",
    "Mavu",
    "5 + 3",
    "divide by 4",
    "convert 5 miles to kilometres",
    "translate good morning to Spanish",
    "",
    "a rather long utterance that mentions nothing any rule is listening for at all, on purpose",
};

class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    // --each: also the figure of every utterance, to see which one costs.
    const bool each = argc > 2 && std::string(argv[2]) == "--each";
    NullBuffer null_buffer;
    std::ostream null_out(&null_buffer);
    std::istringstream empty_script("");
    mavu::sim::SimPlatform sim(mavu::sim::parse_script(empty_script), null_out);
    mavu::Services services(sim.services(), mavu::Resources{}, mavu::Settings{});
    mavu::commands::Families families;
    const auto lists = mavu::commands::build_rule_lists(families);

    struct Figure {
        const char* name;
        std::size_t rules;
        double all_us = 0, unhandled_us = 0;
        long all = 0, unhandled = 0;
        std::vector<double> each_us = std::vector<double>(k_corpus.size());
        std::vector<bool> each_handled = std::vector<bool>(k_corpus.size());
    };
    std::vector<Figure> figures;
    std::vector<std::string> said;
    for (const auto& u : k_corpus) said.push_back(mavu::normalise(u));
    sim.clock().start_task("bench", [&] {
        for (const mavu::RuleList* list : {&lists.wake, &lists.conversation}) {
            const bool wake = list->mode() == mavu::Mode::Wake;
            Figure f{wake ? "wake-mode list" : "conversation-mode list", list->rule_count()};
            mavu::UtteranceState state;
            for (int r = 0; r < rounds; ++r) {
                for (std::size_t i = 0; i < k_corpus.size(); ++i) {
                    const auto begin = std::chrono::steady_clock::now();
                    state.said = said[i];
                    mavu::Turn turn(state, services, list->mode());
                    list->run(turn);
                    const std::chrono::duration<double, std::micro> spent =
                        std::chrono::steady_clock::now() - begin;
                    f.all_us += spent.count();
                    f.each_us[i] += spent.count();
                    f.each_handled[i] = turn.handled();
                    ++f.all;
                    if (!turn.handled()) {
                        f.unhandled_us += spent.count();
                        ++f.unhandled;
                    }
                }
                families = mavu::commands::Families{};
            }
            figures.push_back(f);
        }
    });
    sim.clock().run_until_finished("bench");
    std::printf("%zu utterances x %d rounds per list\n", k_corpus.size(), rounds);
    for (const auto& f : figures) {
        if (each)
            for (std::size_t i = 0; i < k_corpus.size(); ++i)
                std::printf("  %-24s %10.3f us  %s  \"%s\"\n", f.name, f.each_us[i] / rounds,
                            f.each_handled[i] ? "handled  " : "unhandled", k_corpus[i].c_str());
        std::printf(
            "%-24s %4zu rules  %8.3f us per utterance (all), %8.3f us per utterance no rule "
            "handles\n",
            f.name, f.rules, f.all_us / static_cast<double>(f.all),
            f.unhandled ? f.unhandled_us / static_cast<double>(f.unhandled) : 0.0);
    }
    for (const mavu::RuleList* list : {&lists.wake, &lists.conversation}) {
        const auto [texts, bytes] = list->index_size();
        std::printf("%-24s %4zu texts scanned for, table of %zu KB\n",
                    list->mode() == mavu::Mode::Wake ? "wake-mode list" : "conversation-mode list",
                    texts, bytes / 1024);
    }
    return 0;
}
