// Both rule lists, in precedence order, group by group. The first guarded rule whose predicate
// holds handles an utterance, so this file is the precedence between the command families.

#include "commands/alarms.h"
#include "commands/conversation_end.h"
#include "commands/date_time.h"
#include "commands/families.h"
#include "commands/reminders.h"
#include "commands/small_talk.h"
#include "commands/translation.h"
#include "commands/unit_conversion.h"
#include "commands/web_questions.h"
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
    l.add_group("W7", {pending("web address"), pending("films and plans")});
    l.add_group("W8", {unit_conversion(m), date_and_time(m), whereabouts(m)});
    l.add_group("W9", {pending("weather and news")});
    l.add_group("W10", {pending("actor questions")});
    l.add_group("W11", {pending("pronoun questions")});
    l.add_group("W12", {pending("places")});
    l.add_group("W13", {pending("distance")});
    l.add_group("W14", {pending("directions from")});
    l.add_group("W15", {pending("directions to")});
    l.add_group("W16", {alarm(m)});
    l.add_group("W17", {timer(f.timer_count, m)});
    l.add_group("W18", {reminder(f.timer_count, m), pending("social sites")});
    l.add_group("W19", {pending("twitter, facebook, instagram, freelancehunt, stack overflow")});
    l.add_group("W20", {pending("lists")});
    l.add_group("W21", {pending("list editing, games and chance")});
    l.add_group("W22", {pending("choose between, rock paper scissors, rock and paper outcomes")});
    l.add_statement("scissors rewrite", scissors_rewrite);
    l.add_group("W23", {pending("scissors outcomes"), pending("network and battery status"),
                        pending("mouse and page scrolling"), pending("shell shortcuts"),
                        pending("window keys"), pending("find on this site")});
    l.add_group("W24", {pending("find on the site with a text"), pending("windows and tabs"),
                        pending("media keys"), pending("display, sound and radio settings"),
                        pending("editing keys")});
    l.add_group("W25", {pending("music"), pending("launcher: camera settings to chrome")});
    l.add_group("W26", {pending("notes, launcher: sublime text to photoshop"), thanks(m)});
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
    l.add_group("C7", {pending("web address"), pending("films and plans")});
    l.add_group("C8", {unit_conversion(m), date_and_time(m), whereabouts(m)});
    l.add_group("C9", {pending("weather and news")});
    l.add_group("C10", {pending("actor questions")});
    l.add_group("C11", {pending("pronoun questions")});
    l.add_group("C12", {pending("places")});
    l.add_group("C13", {pending("distance")});
    l.add_group("C14", {pending("directions from")});
    l.add_group("C15", {pending("directions to")});
    l.add_group("C16", {alarm(m)});
    l.add_group("C17", {timer(f.timer_count, m)});
    l.add_group("C18", {reminder(f.timer_count, m), pending("social sites")});
    l.add_group("C19", {pending("twitter, facebook, instagram, freelancehunt, stack overflow")});
    l.add_group("C20", {pending("lists")});
    l.add_group("C21", {pending("list editing, games and chance, choose between, make a choice, "
                                "rock paper scissors, rock and paper outcomes")});
    l.add_statement("scissors rewrite", scissors_rewrite);
    l.add_group("C22",
                {pending("scissors outcomes"), pending("mouse and page scrolling"),
                 pending("shell shortcuts"), pending("network test, speed and battery status"),
                 pending("window keys"), pending("find or search on the site"),
                 pending("windows and tabs"), pending("media keys"),
                 pending("display, sound and radio settings"), pending("editing keys")});
    l.add_group("C23", {pending("music"), pending("launcher: camera settings to chrome")});
    l.add_group("C24", {pending("notes, launcher: sublime text to photoshop"), thanks(m)});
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
    return {"remember=" + remembered_text(f.echo.remember_list),
            "list=", "calc=" + calc_state_text(f.calc), "timer_count=" + f.timer_count.text(),
            "search=" + f.search.for_next_search.value_or("")};
}

}  // namespace mavu::commands
