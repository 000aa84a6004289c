#include "commands/reminders.h"

#include <array>

#include "base/words.h"
#include "commands/alarms.h"
#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

enum class Match { Anywhere, Word };

struct Filler {
    std::string_view text;
    Match match;
    bool wake_only;
};

// "in" goes only as a word of its own, so "minutes" and "minute" keep their letters.
constexpr std::array<Filler, 5> k_reminder_fillers = {{
    {"make a reminder", Match::Anywhere, false},
    {"remind me to", Match::Anywhere, false},
    {"remind me", Match::Anywhere, false},
    {"in", Match::Word, false},
    {"Mavu", Match::Anywhere, true},
}};

}  // namespace

void remove_word(std::string& said, std::string_view word) {
    // An empty word is found at every position without moving pos forward, so the loop below would
    // never end.
    if (word.empty()) return;
    std::size_t pos = 0;
    while ((pos = said.find(word, pos)) != std::string::npos) {
        const std::size_t end = pos + word.size();
        const bool starts = pos == 0 || is_space(said[pos - 1]);
        const bool ends = end == said.size() || is_space(said[end]);
        if (starts && ends) {
            // The position stays put because the following text has moved up to it. In " in 10
            // minutes" the first "in" goes, while the one inside "minutes" has letters around it
            // and is skipped.
            said.erase(pos, word.size());
        } else {
            pos = end;
        }
    }
}

void remove_reminder_fillers(std::string& said, Mode mode) {
    for (const auto& f : k_reminder_fillers) {
        if (f.wake_only && mode != Mode::Wake) continue;
        if (f.match == Match::Word)
            remove_word(said, f.text);
        else
            replace_all(said, f.text, "");
    }
}

Run reminder(TimerCount& timer_count, Mode mode) {
    // The reply comes before anything is parsed: the user hears it whatever the amount.
    const auto set_reminder = [&timer_count](Turn& t) {
        remove_reminder_fillers(t.said(), t.mode());
        t.reply("Reminder set");
        start_timer_worker(t, timer_count, tasks::start_reminder);
    };
    return family_run("reminder", mode,
                      {{with_wake_word(has("remind")),
                        {has("remind")},
                        set_reminder,
                        {"Mavu remind me in 5 minutes", "remind me to call mom in an hour"}}});
}

}  // namespace mavu::commands
