// Both rule lists, in precedence order, from one table. The first guarded rule whose predicate
// holds handles an utterance, so this file is the precedence between the command families.

#include <stdexcept>

#include "commands/alarms.h"
#include "commands/conversation_end.h"
#include "commands/date_time.h"
#include "commands/display_settings.h"
#include "commands/editing_keys.h"
#include "commands/families.h"
#include "commands/films.h"
#include "commands/launcher.h"
#include "commands/lists_games.h"
#include "commands/music.h"
#include "commands/network_status.h"
#include "commands/reminders.h"
#include "commands/scrolling.h"
#include "commands/shell_shortcuts.h"
#include "commands/small_talk.h"
#include "commands/translation.h"
#include "commands/unit_conversion.h"
#include "commands/weather_routes.h"
#include "commands/web_questions.h"
#include "commands/web_shortcuts.h"
#include "commands/whereabouts.h"
#include "core/text.h"

namespace mavu::commands {
namespace {

// The misheard forms of "scissors" become "scissors", for the games and every rule after them.
void scissors_rewrite(std::string& said) {
    for (const char* form : {"kisses", "skeezers", "excuses", "pieces"})
        replace_all(said, form, "scissors");
}

// The family of a row, made for one list from the family state it works on.
using MakeRun = Run (*)(Families&, Mode);

template <auto make>
Run of(Families&, Mode mode) {
    return make(mode);
}
template <auto make, auto state>
Run of(Families& f, Mode mode) {
    return make(f.*state, mode);
}
// The calculator's families exist in a conversation only; they have no wake-mode form.
template <auto make>
Run calc(Families& f, Mode) {
    return make(f.calc);
}
Run actors(Families& f, Mode mode) {
    return actor_questions(f.search.for_next_search, mode);
}
Run pronouns(Families& f, Mode mode) {
    return pronoun_questions(f.search.for_next_search, mode);
}

using MakeStatement = Statement (*)(Families&);

// Starts the games' view of a new utterance; the list, removal and choice fillers that the
// rules after it read are constant lists.
Statement list_fillers(Families& f) {
    return [&lists = f.lists](std::string&) { new_utterance(lists); };
}
Statement scissors(Families&) {
    return scissors_rewrite;
}

constexpr int absent = 0;

// One line of the table: a family and the group it joins in each list (5: "W5" in the wake-mode
// list, "C5" in the conversation list; absent: not in that list), or a statement, which stands
// between two groups of both lists. Consecutive lines of one number form the group; a family
// whose place differs between the lists stands twice, once absent from each.
struct Line {
    const char* statement;  // a statement's name; nullptr: the line is a family
    MakeRun family;
    MakeStatement make_statement;
    int wake;
    int conversation;
};

constexpr Line family(MakeRun make, int wake, int conversation) {
    return {nullptr, make, nullptr, wake, conversation};
}
constexpr Line statement(const char* name, MakeStatement make) {
    return {name, nullptr, make, absent, absent};
}

// clang-format off
constexpr Line k_table[] = {
    //     family                                                                wake  conversation
    family(of<echo_say>,                                                            1,      1),
    family(of<echo_write>,                                                          2,      2),
    family(of<echo_print>,                                                          3,      3),
    family(of<echo_memory, &Families::echo>,                                        4,      4),
    family(of<translation>,                                                         5,      5),
    family(of<identity_and_small_talk>,                                             5,      5),
    family(of<video_search_and_classroom>,                                          6,      6),
    family(of<translator_sites>,                                                    6,      6),
    family(of<web_address>,                                                         7,      7),
    family(of<films_and_plans, &Families::discovered>,                              7,      7),
    family(of<unit_conversion>,                                                     8,      8),
    family(of<date_and_time>,                                                       8,      8),
    family(of<whereabouts>,                                                         8,      8),
    family(of<weather_and_news>,                                                    9,      9),
    family(actors,                                                                 10,     10),
    family(pronouns,                                                               11,     11),
    family(of<places>,                                                             12,     12),
    family(of<distance>,                                                           13,     13),
    family(of<directions_from>,                                                    14,     14),
    family(of<directions_to>,                                                      15,     15),
    family(of<alarm>,                                                              16,     16),
    family(of<timer, &Families::timer_count>,                                      17,     17),
    family(of<reminder, &Families::timer_count>,                                   18,     18),
    family(of<social_sites>,                                                       18,     18),
    family(of<social_search_sites>,                                                19,     19),
    statement("list fillers", list_fillers),
    family(of<lists, &Families::lists>,                                            20,     20),
    // A conversation merges W21 and W22 into C21.
    family(of<list_editing_and_chance, &Families::lists>,                          21,     21),
    family(of<choices, &Families::lists>,                                          22,     21),
    family(of<rock_and_paper_outcomes, &Families::lists>,                          22,     21),
    statement("scissors rewrite", scissors),
    // A conversation merges W23 and W24 into C22, with the speed test after the shell
    // shortcuts and without the site search that takes a text.
    family(of<scissors_outcomes, &Families::lists>,                                23,     22),
    family(of<network_status>,                                                     23, absent),
    family(of<scrolling, &Families::scrolling>,                                    23,     22),
    family(of<shell_shortcuts>,                                                    23,     22),
    family(of<network_status>,                                                 absent,     22),
    family(of<window_keys>,                                                        23,     22),
    family(of<find_on_site>,                                                       23,     22),
    family(of<find_on_site_with_text>,                                             24, absent),
    family(of<windows_and_tabs>,                                                   24,     22),
    family(of<media_keys>,                                                         24,     22),
    family(of<display_settings>,                                                   24,     22),
    family(of<editing_keys>,                                                       24,     22),
    family(of<music, &Families::discovered>,                                       25,     23),
    family(of<launcher_camera_to_chrome, &Families::discovered>,                   25,     23),
    family(of<notes_and_launcher_sublime_to_photoshop, &Families::discovered>,     26,     24),
    family(of<thanks>,                                                             26,     24),
    family(of<encyclopedia, &Families::search>,                                    27,     25),
    family(of<web_search, &Families::search>,                                      28,     26),
    family(of<conversation_end_wait_and_power>,                                    28,     26),
    family(of<greetings>,                                                          28,     26),
    // The calculator's follow-ups exist in a conversation only, before its bare wake word.
    family(calc<calc_divide>,                                                  absent,     27),
    family(calc<calc_multiply>,                                                absent,     28),
    family(calc<calc_add>,                                                     absent,     29),
    family(calc<calc_subtract>,                                                absent,     30),
    family(calc<calc_expression>,                                              absent,     30),
    family(of<bare_wake_word>,                                                     28,     30),
};
// clang-format on

RuleList list_of(Families& f, Mode mode) {
    const bool wake = mode == Mode::Wake;
    RuleList list(mode);
    int group = 0;  // the open group's number; 0: none open
    int last = 0;   // the number of the last group added
    std::vector<Run> runs;
    const auto close_group = [&] {
        if (group == 0) return;
        list.add_group((wake ? "W" : "C") + std::to_string(group), std::move(runs));
        runs.clear();
        last = group;
        group = 0;
    };
    for (const auto& line : k_table) {
        if (line.statement) {
            close_group();
            list.add_statement(line.statement, line.make_statement(f));
            continue;
        }
        const int in = wake ? line.wake : line.conversation;
        if (in == absent) continue;
        if (in != group) {
            close_group();
            // Groups are numbered in list order, and each is one stretch of the table.
            if (in != last + 1)
                throw std::logic_error(std::string("rule table: group ") + (wake ? "W" : "C") +
                                       std::to_string(in) + " out of order");
            group = in;
        }
        runs.push_back(line.family(f, mode));
    }
    close_group();
    return list;
}

}  // namespace

RuleLists build_rule_lists(Families& families) {
    return RuleLists{list_of(families, Mode::Wake), list_of(families, Mode::Conversation)};
}

std::vector<std::string> family_state_fields(const Families& f) {
    return {"remember=" + remembered_text(f.echo.remember_list), "list=" + list_text(f.lists.list),
            "calc=" + calc_state_text(f.calc), "timer_count=" + f.timer_count.text(),
            "search=" + f.search.for_next_search.value_or("")};
}

}  // namespace mavu::commands
