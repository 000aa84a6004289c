// Runs a corpus of utterances through both full rule lists and prints two figures apart:
// - matching: RuleList::match(), which finds the rules that would act without running any
//   handler, timed for each phrase many times; the median of each phrase's times, then the
//   median and the worst phrase against the goals;
// - handlers: RuleList::run() on the simulated platform with the trace thrown away, so the
//   simulated services take no real time and the figure is matching plus the handlers' own
//   work. After each phrase the bench waits ten virtual minutes so that the tasks its handler
//   started finish before the next phrase is timed; each round starts on a fresh platform, so
//   tasks still waiting are dropped rather than billed to the next round.
// Every phrase goes through both modes; phrases no rule is meant to handle are a table of
// their own. Each utterance is timed from the listening loop's hand-over (already normalised).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "commands/families.h"
#include "core/text.h"
#include "core/turn.h"
#include "platform/sim/sim_platform.h"

namespace {

const std::vector<std::string> k_commands = {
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
};

// Phrases no rule is meant to handle: what the assistant overhears.
const std::vector<std::string> k_unhandled = {
    "",
    "a rather long utterance that mentions nothing any rule is listening for at all, on purpose",
    "the cat sat on the mat",
    "we went to the shops yesterday and bought bread",
    "could you pass the salt",
    "I think the meeting moved to Thursday afternoon",
};

constexpr double k_median_goal_us = 1.0;
constexpr double k_worst_goal_us = 2.0;
constexpr double k_settle_s = 600;  // virtual time for a phrase's tasks to finish

class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Phrase {
    std::string text;  // as spoken
    std::string said;  // normalised
    bool meant_unhandled = false;
};

// One phrase in one mode.
struct Result {
    const Phrase* phrase;
    mavu::Mode mode;
    std::string rule;  // the handling rule's group and family, or "-"
    std::vector<double> match_us;
    std::vector<double> run_us;
};

const char* mode_name(mavu::Mode mode) {
    return mode == mavu::Mode::Wake ? "wake" : "conversation";
}

std::string handling_rule(const mavu::RuleList& list, const std::string& said) {
    for (const auto& hit : list.match(said))
        if (hit.guard == mavu::Guard::Guarded) return hit.group + " " + hit.family;
    return "-";
}

void time_matching(const mavu::RuleList& list, std::vector<Result>& results, int rounds) {
    for (auto& r : results) {
        if (r.mode != list.mode()) continue;
        r.rule = handling_rule(list, r.phrase->said);
        for (int i = 0; i < rounds; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            const auto hits = list.match(r.phrase->said);
            const std::chrono::duration<double, std::micro> spent =
                std::chrono::steady_clock::now() - begin;
            r.match_us.push_back(spent.count());
        }
    }
}

// One round of every phrase through both lists, on a fresh simulated platform.
void time_handlers_once(std::vector<Result>& results) {
    NullBuffer null_buffer;
    std::ostream null_out(&null_buffer);
    std::istringstream empty_script("");
    mavu::sim::SimPlatform sim(mavu::sim::parse_script(empty_script), null_out);
    mavu::Services services(sim.services(), mavu::Resources{}, mavu::Settings{});
    mavu::commands::Families families;
    const auto lists = mavu::commands::build_rule_lists(families);
    // The lists build their scanning tables on first use: not part of any phrase.
    for (const mavu::RuleList* list : {&lists.wake, &lists.conversation}) list->match("");
    sim.clock().start_task("bench", [&] {
        mavu::UtteranceState state;
        for (auto& r : results) {
            const mavu::RuleList& list =
                r.mode == mavu::Mode::Wake ? lists.wake : lists.conversation;
            const auto begin = std::chrono::steady_clock::now();
            state.said = r.phrase->said;
            mavu::Turn turn(state, services, list.mode());
            list.run(turn);
            const std::chrono::duration<double, std::micro> spent =
                std::chrono::steady_clock::now() - begin;
            r.run_us.push_back(spent.count());
            sim.clock().sleep(k_settle_s);
        }
    });
    sim.clock().run_until_finished("bench");
}

void print_matching(const std::vector<Result>& results, int rounds) {
    std::printf("Matching (RuleList::match, no handler runs): median of %d timings per phrase\n",
                rounds);
    for (const mavu::Mode mode : {mavu::Mode::Wake, mavu::Mode::Conversation}) {
        std::vector<double> medians;
        const Result* worst = nullptr;
        for (const auto& r : results) {
            if (r.mode != mode) continue;
            medians.push_back(median(r.match_us));
            if (!worst || medians.back() > median(worst->match_us)) worst = &r;
        }
        std::printf(
            "  %-12s median %6.3f us (goal <= %.0f)   worst %6.3f us (goal <= %.0f) \"%s\"\n",
            mode_name(mode), median(medians), k_median_goal_us, median(worst->match_us),
            k_worst_goal_us, worst->phrase->text.c_str());
    }
}

void print_phrase(const Result& r) {
    std::printf("  %9.2f us  %9.3f us  %-12s %-34s \"%s\"\n", median(r.run_us), median(r.match_us),
                mode_name(r.mode), r.rule.c_str(), r.phrase->text.c_str());
}

void print_handlers(std::vector<const Result*> order, int rounds, bool each) {
    std::sort(order.begin(), order.end(), [](const Result* a, const Result* b) {
        return median(a->run_us) > median(b->run_us);
    });
    std::printf("\nHandlers (RuleList::run on the simulated platform): median of %d rounds\n",
                rounds);
    for (const mavu::Mode mode : {mavu::Mode::Wake, mavu::Mode::Conversation}) {
        std::vector<double> all;
        for (const auto* r : order)
            if (r->mode == mode) all.push_back(median(r->run_us));
        std::printf("  %-12s median %8.2f us per phrase, worst %8.2f us\n", mode_name(mode),
                    median(all), *std::max_element(all.begin(), all.end()));
    }
    std::printf("\n%s:\n  %9s     %9s     %-12s %-34s %s\n",
                each ? "Every phrase, slowest first" : "Ten slowest phrases", "run", "match",
                "mode", "handling rule (group family)", "phrase");
    const std::size_t shown = each ? order.size() : std::min<std::size_t>(10, order.size());
    for (std::size_t i = 0; i < shown; ++i) print_phrase(*order[i]);
}

void print_unhandled(const std::vector<Result>& results) {
    std::printf("\nPhrases no rule is meant to handle:\n");
    for (const auto& r : results)
        if (r.phrase->meant_unhandled) print_phrase(r);
}

}  // namespace

int main(int argc, char** argv) {
    // Rounds of the handlers; matching is cheap and runs ten times as many.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // --each: every phrase, not only the ten slowest.
    const bool each = argc > 2 && std::string(argv[2]) == "--each";

    std::vector<Phrase> phrases;
    for (const auto& text : k_commands) phrases.push_back({text, mavu::normalise(text), false});
    for (const auto& text : k_unhandled) phrases.push_back({text, mavu::normalise(text), true});
    std::vector<Result> results;
    for (const mavu::Mode mode : {mavu::Mode::Wake, mavu::Mode::Conversation})
        for (const auto& p : phrases) results.push_back(Result{&p, mode, "-", {}, {}});

    {
        mavu::commands::Families families;
        const auto lists = mavu::commands::build_rule_lists(families);
        for (const mavu::RuleList* list : {&lists.wake, &lists.conversation}) {
            const auto [texts, bytes] = list->index_size();
            std::printf("%-12s list: %4zu rules, %4zu texts scanned for, table of %zu KB\n",
                        mode_name(list->mode()), list->rule_count(), texts, bytes / 1024);
            time_matching(*list, results, rounds * 10);
        }
    }
    for (int r = 0; r < rounds; ++r) time_handlers_once(results);

    std::printf("%zu phrases (%zu meant for no rule), both modes\n\n", phrases.size(),
                k_unhandled.size());
    print_matching(results, rounds * 10);
    std::vector<const Result*> order;
    for (const auto& r : results) order.push_back(&r);
    print_handlers(order, rounds, each);
    print_unhandled(results);
    return 0;
}
