#include "commands/films.h"

#include <array>
#include <span>
#include <string_view>

#include "core/turn.h"
#include "tasks/launcher.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

constexpr const char* k_no_films = "I haven't found any films yet, please try again later";

constexpr std::array k_day_suggestions = {"Take a Walk to Nowhere"sv,
                                          "listen to music"sv,
                                          "Have a Movie Marathon"sv,
                                          "Host a Chill Game"sv,
                                          "Call a Friend You Haven't Spoken to in a While"sv,
                                          "Make Your Own Ice Cream ;)"sv,
                                          "Start Your Holiday Shopping List"sv,
                                          "Plan for Something"sv,
                                          "Cuddle up With a New Book"sv,
                                          "Make Friends With the Neighbors"sv};
constexpr std::array k_holiday_suggestions = {
    "Take scenic photos"sv,      "Go for a walk"sv,
    "Have a picnic at a park"sv, "Snap a creative photo and replicate it on every trip"sv,
    "Find a festival"sv,         "Relax at the beach"sv,
    "Visit free museums"sv,      "Play games"sv};
constexpr std::array k_weekdays = {"Monday"sv, "Tuesday"sv,  "Wednesday"sv, "Thursday"sv,
                                   "Friday"sv, "Saturday"sv, "Sunday"sv};
constexpr std::array k_days_ahead = {"do today"sv, "do tomorrow"sv, "do after tomorrow"sv,
                                     "do tonight"sv};

void recommend(Turn& t) {
    t.reply("Sure, I'll search for top movies");
    t.io().os.browser->open(t.io().settings.google_search + "/search?q=top+movies&oq=top+movies");
}

void list_films(const Discovered& found, Turn& t) {
    t.say("Here are the movies that I found on your device");
    t.show(film_list_text(found.films()));
    t.say("If you want me to run random movie say 'choose random movie'");
    t.show("Say 'random film' or 'random movie'");
    t.state().repeat =
        "Here are the movies that I found on your deviceIf you want me to run random movie say "
        "'random film'";
}

void random_film(const Discovered& found, Turn& t) {
    // One local list serves the empty check, the draw and the lookup, so the index fits even if
    // the discovery scan adds films meanwhile. With three films the draw gives 0, 1 or 2.
    const auto films = found.films();
    if (films.empty()) return t.reply(k_no_films);
    const auto& film = films[t.io().os.random->below(static_cast<int>(films.size()))];
    t.say("I choose this");
    t.show(film);
    // Waits for the opened program to end. A non-zero result leaves before the repeat text is set.
    if (tasks::open_path(t.io(), film, platform::Wait::ForExit) != 0) return t.reply(k_no_films);
    t.state().repeat = "I choose this";
}

// The handler keeps a view, not a copy, so the suggestions need static storage, as both arrays
// above have.
Handler suggest(std::span<const std::string_view> suggestions) {
    return [suggestions](Turn& t) {
        t.reply(std::string(
            suggestions[t.io().os.random->below(static_cast<int>(suggestions.size()))]));
    };
}

}  // namespace

std::string film_list_text(const std::vector<std::string>& paths) {
    std::string out = "[";
    for (const auto& path : paths) {
        // The bracket alone makes the size 1; after a path, even an empty one, the quotes make it
        // larger.
        if (out.size() > 1) out += ", ";
        const char quote = path.find('\'') == std::string::npos ? '\'' : '"';
        out += quote;
        for (char ch : path) {
            if (ch == '\\') out += '\\';
            out += ch;
        }
        out += quote;
    }
    return out + "]";
}

Run films_and_plans(const Discovered& found, Mode m) {
    const Handler listing = [&found](Turn& t) { list_films(found, t); };
    // In a conversation each phrase is a rule of its own.
    std::vector<Pred> days = each_has(k_days_ahead);
    for (const auto day : k_weekdays) days.push_back(has(" do ") && has(day));
    return family_run(
        "films and plans", m,
        {
            {with_wake_word((has("recommend") && has("movie")) ||
                            (has("recommend") && has("film"))),
             {has("recommend") && has("movie"), has("recommend") && has("film")},
             recommend,
             {"Mavu recommend me a movie", "can you recommend a good film"}},
            each_phrase({"what film", "what movie"}, listing,
                        {"Mavu what films do I have", "what movies are on my computer"}),
            each_phrase({"random film", "random movie", "another film", "another movie"},
                        [&found](Turn& t) { random_film(found, t); },
                        {"Mavu play a random film", "play another movie"}),
            each_phrase({" film", " movie"}, listing, {"Mavu show my films", "show me a movie"}),
            {with_wake_word(has_any(k_days_ahead) || (has(" do ") && has_any(k_weekdays))),
             std::move(days),
             suggest(k_day_suggestions),
             {"Mavu what should I do today", "what can I do on Saturday"}},
            {with_wake_word((has(" do ") && has("vacation")) || (has(" do ") && has("weekend"))),
             {has(" do ") && has("vacation"), has(" do ") && has("weekend")},
             suggest(k_holiday_suggestions),
             {"Mavu what can I do this weekend", "what should I do on vacation"}},
        });
}

}  // namespace mavu::commands
