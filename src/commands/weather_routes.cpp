#include "commands/weather_routes.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/url.h"
#include "commands/whereabouts.h"
#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// Every list is applied in order, and every entry also inside words: the order decides.
constexpr std::array k_weather_fillers = {"what is the"sv, "what's the"sv, "tell me the"sv,
                                          "how is the"sv};
constexpr std::array k_actor_pronouns = {"it"sv};
constexpr std::array k_pronouns = {"she"sv, "he"sv, "his"sv, "her"sv, "it"sv};
constexpr std::array k_place_fillers = {
    "find for me"sv, "locate for me"sv, "location of"sv, "find me"sv,  "on maps"sv, "on map"sv,
    "where is"sv,    "show me"sv,       "show"sv,        "location"sv, "map"sv,     "maps"sv,
    "find"sv,        "located"sv,       "locate"sv,      "where"sv,    "is"sv,      "Mavu"sv};
constexpr std::array k_distance_fillers = {"how far is it"sv, "how far is"sv, "how far"sv, "from"sv,
                                           "distance from"sv, "distance"sv,   "Mavu"sv};
constexpr std::array k_distance_separators = {"to"sv, "and"sv};
constexpr std::array k_from_fillers = {"directions to"sv, "directions"sv, "direction"sv, "from"sv,
                                       "Mavu"sv};
constexpr std::array k_to_fillers = {"directions"sv, "direction"sv, "Mavu"sv};
constexpr std::array k_route_separators = {"to"sv};

// The wake word ends the lists that have it; a conversation leaves it out.
template <std::size_t N>
std::span<const std::string_view> for_mode(const std::array<std::string_view, N>& list, Mode m) {
    return m == Mode::Wake ? std::span(list) : std::span(list).first(N - 1);
}

Pred wake_and(Pred p) {
    return has("Mavu") && std::move(p);
}

// One wake-mode rule, or one conversation rule per predicate, all with the same action.
void add(Run& run, Mode m, Pred wake, std::vector<Pred> conversation, const Handler& act) {
    if (m == Mode::Wake) {
        run.push_back(rule(std::move(wake), act));
        return;
    }
    for (auto& p : conversation) run.push_back(rule(std::move(p), act));
}

void search(Turn& t, const std::string& text) {
    t.io().os.browser->open(t.io().settings.google_search + "/search?q=" + url_component(text));
}

void open_route(Turn& t, const std::string& route) {
    t.io().os.browser->open(t.io().settings.google_maps + "/maps/dir/" + route_path(route));
}

std::string with_subject(const SearchSubject& subject, std::string text,
                         std::span<const std::string_view> pronouns, Mode m) {
    if (!subject) throw std::runtime_error("there is no search subject yet");
    for (auto pronoun : pronouns) replace_all(text, pronoun, *subject);
    if (m == Mode::Wake) replace_all(text, "Mavu", "");
    return text;
}

void replace_separators(std::string& text, std::span<const std::string_view> separators) {
    for (auto s : separators) replace_all(text, s, "/");
}

}  // namespace

std::string route_path(const std::string& route) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const auto slash = route.find('/', start);
        out += url_component(std::string_view(route).substr(start, slash - start));
        if (slash == std::string::npos) return out;
        out += '/';
        start = slash + 1;
    }
}

Run weather_and_news(Mode m) {
    Run run;
    add(run, m,
        wake_and(has("weather like in") || has("weather in") || has("temperature like in") ||
                 has("temperature in")),
        {has("weather like in"), has("weather in"), has("temperature like in"),
         has("temperature in")},
        [](Turn& t) {
            t.reply("Here is the weather");
            std::string text = t.said();
            remove_fillers(text, k_weather_fillers);
            search(t, text);
        });
    const Handler weather = [](Turn& t) {
        t.reply("Here is the weather");
        search(t, "weather");
    };
    if (m == Mode::Wake) {
        const auto w = [](const char* a) { return has("Mavu") && has(a); };
        run.push_back(rule(w("weather") || w("forecast") || w("temperature") || w("windy") ||
                               eq("Mavu will wind be") || w("sunny") || eq("Mavu will sun be") ||
                               w("rainy") || eq("Mavu will rain be") || eq("Mavu will it rain") ||
                               w("foggy") || eq("Mavu will fog be") || eq("Mavu will it fog") ||
                               (w("take") && has("umbrella")) || (w("need") && has("umbrella")) ||
                               w("be hot") || w("be cold") || w("warmy") || w("be warm"),
                           weather));
    } else {
        for (auto p :
             {has("weather"), has("forecast"), has("temperature"), has("windy"), eq("will wind be"),
              has("sunny"), eq("will sun be"), has("rainy"), eq("will rain be"), eq("will it rain"),
              has("foggy"), eq("will fog be"), eq("will it fog"), has("take") && has("umbrella"),
              has("need") && has("umbrella"), has("be hot"), has("be cold"), has("warmy"),
              has("be warm")})
            run.push_back(rule(p, weather));
    }
    add(run, m, wake_and(has("news") || has("News")), {has("news"), has("News")}, [](Turn& t) {
        t.reply("Here is the latest news");
        t.io().os.browser->open(t.io().settings.google_news);
    });
    return run;
}

Run actor_questions(const SearchSubject& subject, Mode m) {
    Run run;
    add(run, m, wake_and(has("what") && has("actors")) || wake_and(has("which") && has("actors")),
        {has("what actors"), has("which actors"), has("which other actors")},
        [&subject, m](Turn& t) {
            t.say("Here are the actors");
            search(t, with_subject(subject, t.said(), k_actor_pronouns, m));
        });
    return run;
}

Run pronoun_questions(const SearchSubject& subject, Mode m) {
    static constexpr std::array k_starts = {"is he ",    "is his ",  "is she ",   "is her ",
                                            "is it ",    "does he ", "does his ", "does she ",
                                            "does her ", "does it "};
    const Handler act = [&subject, m](Turn& t) {
        search(t, with_subject(subject, t.said(), k_pronouns, m));
    };
    Run run;
    if (m == Mode::Wake) {
        std::optional<Pred> any;
        for (const char* s : k_starts) {
            Pred p = starts(std::string("Mavu ") + s);
            any = any ? std::move(*any) || std::move(p) : std::move(p);
        }
        run.push_back(rule(std::move(*any), act));
        return run;
    }
    for (const char* s : k_starts) run.push_back(rule(starts(s), act));
    return run;
}

Run places(Mode m) {
    const auto act = [m](const char* reply) -> Handler {
        return [m, reply](Turn& t) {
            t.reply(reply);
            std::string place = t.said();
            remove_fillers(place, for_mode(k_place_fillers, m));
            t.io().os.browser->open(t.io().settings.google_maps + "/maps/place/" +
                                    url_component(place));
        };
    };
    const char* maps = "Here is what I found on maps";
    Run run;
    if (m == Mode::Wake) {
        run.push_back(rule(wake_and(has("location")) || wake_and(has(" maps")) ||
                               wake_and(has(" map")) || wake_and(has("locate")),
                           act(maps)));
        return run;
    }
    run.push_back(rule(has("location"), act(maps)));
    run.push_back(rule(has(" maps"), act(maps)));
    run.push_back(rule(has(" map"), act("Here is what I found on map")));
    run.push_back(rule(has("locate"), act(maps)));
    return run;
}

Run distance(Mode m) {
    Run run;
    add(run, m, starts("Mavu how far ") || wake_and(has("distance")),
        {starts("how far "), has("distance")}, [m](Turn& t) {
            t.reply("Here is how far is it");
            std::string route = t.said();
            remove_fillers(route, for_mode(k_distance_fillers, m));
            replace_separators(route, k_distance_separators);
            open_route(t, route);
        });
    return run;
}

Run directions_from(Mode m) {
    Run run;
    add(run, m,
        wake_and(has("direction ") && has("from")) || wake_and(has("directions ") && has("from")),
        {has("direction ") && has("from"), has("directions ") && has("from")}, [m](Turn& t) {
            t.reply("Here is directions");
            std::string route = t.said();
            remove_fillers(route, for_mode(k_from_fillers, m));
            replace_separators(route, k_route_separators);
            open_route(t, route);
        });
    return run;
}

Run directions_to(Mode m) {
    Run run;
    add(run, m, wake_and(has("direction to ") || has("directions to ")),
        {has("direction to "), has("directions to ")}, [m](Turn& t) {
            t.reply("Here is directions");
            std::string route = t.said();
            remove_fillers(route, for_mode(k_to_fillers, m));
            replace_separators(route, k_route_separators);
            platform::GeoRecord here;
            try {
                here = t.io().os.geolocation->lookup();
            } catch (const std::exception&) {
                // The lookup answers a network failure with empty fields, never with an error.
            }
            open_route(t, field_text(here, "city") + " " + field_text(here, "country") + route);
        });
    return run;
}

}  // namespace mavu::commands
