// Both rule lists, in precedence order, group by group. The first guarded rule whose predicate
// holds handles an utterance, so this file is the precedence between the command families.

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

// Between two groups of each list: the misheard forms of "scissors" become "scissors", for the
// games and for every rule after them.
void scissors_rewrite(std::string& said) {
    for (const char* form : {"kisses", "skeezers", "excuses", "pieces"})
        replace_all(said, form, "scissors");
}

RuleList wake_list(Families& f) {
    constexpr Mode m = Mode::Wake;
    RuleList l(m);
    l.add_group("W1", {echo_say(m)});
    l.add_group("W2", {echo_write(m)});
    l.add_group("W3", {echo_print(m)});
    l.add_group("W4", {echo_memory(f.echo, m)});
    l.add_group("W5", {translation(m), identity_and_small_talk(m)});
    l.add_group("W6", {video_search_and_classroom(m), translator_sites(m)});
    l.add_group("W7", {web_address(m), films_and_plans(f.discovered, m)});
    l.add_group("W8", {unit_conversion(m), date_and_time(m), whereabouts(m)});
    l.add_group("W9", {weather_and_news(m)});
    l.add_group("W10", {actor_questions(f.search.for_next_search, m)});
    l.add_group("W11", {pronoun_questions(f.search.for_next_search, m)});
    l.add_group("W12", {places(m)});
    l.add_group("W13", {distance(m)});
    l.add_group("W14", {directions_from(m)});
    l.add_group("W15", {directions_to(m)});
    l.add_group("W16", {alarm(m)});
    l.add_group("W17", {timer(f.timer_count, m)});
    l.add_group("W18", {reminder(f.timer_count, m), social_sites(m)});
    l.add_group("W19", {social_search_sites(m)});
    // The list, removal and choice filler lists are constant lists read by their rules; the
    // statement that sets the first one also starts the games' view of a new utterance.
    l.add_statement("list fillers", [&f](std::string&) { new_utterance(f.lists); });
    l.add_group("W20", {lists(f.lists, m)});
    l.add_group("W21", {list_editing_and_chance(f.lists, m)});
    l.add_group("W22", {choices(f.lists, m), rock_and_paper_outcomes(f.lists, m)});
    l.add_statement("scissors rewrite", scissors_rewrite);
    l.add_group("W23", {scissors_outcomes(f.lists, m), network_status(m), scrolling(f.scrolling, m),
                        shell_shortcuts(m), window_keys(m), find_on_site(m)});
    // Likewise the site filler list before W24.
    l.add_group("W24", {find_on_site_with_text(m), windows_and_tabs(m), media_keys(m),
                        display_settings(m), editing_keys(m)});
    l.add_group("W25", {music(f.discovered, m), launcher_first(f.discovered, m)});
    l.add_group("W26", {notes_and_launcher_second(f.discovered, m), thanks(m)});
    l.add_group("W27", {encyclopedia(f.search, m)});
    l.add_group("W28", {web_search(f.search, m), conversation_end_wait_and_power(m), greetings(m),
                        bare_wake_word(m)});
    return l;
}

RuleList conversation_list(Families& f) {
    constexpr Mode m = Mode::Conversation;
    RuleList l(m);
    l.add_group("C1", {echo_say(m)});
    l.add_group("C2", {echo_write(m)});
    l.add_group("C3", {echo_print(m)});
    l.add_group("C4", {echo_memory(f.echo, m)});
    l.add_group("C5", {translation(m), identity_and_small_talk(m)});
    l.add_group("C6", {video_search_and_classroom(m), translator_sites(m)});
    l.add_group("C7", {web_address(m), films_and_plans(f.discovered, m)});
    l.add_group("C8", {unit_conversion(m), date_and_time(m), whereabouts(m)});
    l.add_group("C9", {weather_and_news(m)});
    l.add_group("C10", {actor_questions(f.search.for_next_search, m)});
    l.add_group("C11", {pronoun_questions(f.search.for_next_search, m)});
    l.add_group("C12", {places(m)});
    l.add_group("C13", {distance(m)});
    l.add_group("C14", {directions_from(m)});
    l.add_group("C15", {directions_to(m)});
    l.add_group("C16", {alarm(m)});
    l.add_group("C17", {timer(f.timer_count, m)});
    l.add_group("C18", {reminder(f.timer_count, m), social_sites(m)});
    l.add_group("C19", {social_search_sites(m)});
    l.add_statement("list fillers", [&f](std::string&) { new_utterance(f.lists); });
    l.add_group("C20", {lists(f.lists, m)});
    l.add_group("C21", {list_editing_and_chance(f.lists, m), choices(f.lists, m),
                        rock_and_paper_outcomes(f.lists, m)});
    l.add_statement("scissors rewrite", scissors_rewrite);
    l.add_group("C22", {scissors_outcomes(f.lists, m), scrolling(f.scrolling, m),
                        shell_shortcuts(m), network_status(m), window_keys(m), find_on_site(m),
                        windows_and_tabs(m), media_keys(m), display_settings(m), editing_keys(m)});
    l.add_group("C23", {music(f.discovered, m), launcher_first(f.discovered, m)});
    l.add_group("C24", {notes_and_launcher_second(f.discovered, m), thanks(m)});
    l.add_group("C25", {encyclopedia(f.search, m)});
    l.add_group("C26", {web_search(f.search, m), conversation_end_wait_and_power(m), greetings(m)});
    l.add_group("C27", {calc_divide(f.calc)});
    l.add_group("C28", {calc_multiply(f.calc)});
    l.add_group("C29", {calc_add(f.calc)});
    l.add_group("C30", {calc_subtract(f.calc), calc_expression(f.calc), bare_wake_word(m)});
    return l;
}

}  // namespace

RuleLists build_rule_lists(Families& families) {
    return RuleLists{wake_list(families), conversation_list(families)};
}

std::vector<std::string> family_state_fields(const Families& f) {
    return {"remember=" + remembered_text(f.echo.remember_list), "list=" + list_text(f.lists.list),
            "calc=" + calc_state_text(f.calc), "timer_count=" + f.timer_count.text(),
            "search=" + f.search.for_next_search.value_or("")};
}

}  // namespace mavu::commands
