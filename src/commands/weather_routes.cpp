/*
 * Turns spoken questions about weather, news, films, people, places and routes into web addresses
 * and opens them in the browser. A handler copies the utterance, removes command words or puts the
 * current search subject in place of pronouns, encodes what is left and appends it to a search or
 * maps address from the settings. Routes take one more step: the text is cut into points at words
 * such as "to", and the points become the segments of the path. Filler lists are applied in order,
 * so longer phrases have to come before the shorter ones they contain.
 */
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
// Shorter than k_pronouns on purpose of the wording it serves: "which other actors" contains "he"
// inside "other", which the full list would replace with the subject.
constexpr std::array k_actor_pronouns = {"it"sv};
// "she" stands before "he", which would otherwise match inside it and leave an "s" in front of the
// subject.
constexpr std::array k_pronouns = {"she"sv, "he"sv, "his"sv, "her"sv, "it"sv};
constexpr std::array k_place_fillers = {
    "find for me"sv, "locate for me"sv, "location of"sv, "find me"sv,  "on maps"sv, "on map"sv,
    "where is"sv,    "show me"sv,       "show"sv,        "location"sv, "map"sv,     "maps"sv,
    "find"sv,        "located"sv,       "locate"sv,      "where"sv,    "is"sv,      "Mavu"sv};
// The "how far" forms run from longest to shortest; with "how far" first, "is it" would stay in
// the route.
constexpr std::array k_distance_fillers = {"how far is it"sv, "how far is"sv, "how far"sv, "from"sv,
                                           "distance from"sv, "distance"sv,   "Mavu"sv};
constexpr std::array k_distance_separators = {"to"sv, "and"sv};
// "directions to" is removed whole, before "directions", so that its "to" is not left over to act
// as a separator.
constexpr std::array k_from_fillers = {"directions to"sv, "directions"sv, "direction"sv, "from"sv,
                                       "Mavu"sv};
// "to" is deliberately absent: it has to survive the removal, because the cut at "to" creates the
// blank first point that the computer's own place fills.
constexpr std::array k_to_fillers = {"directions"sv, "direction"sv, "Mavu"sv};
constexpr std::array k_route_separators = {"to"sv};

// The wake word ends the lists that have it; a conversation leaves it out.
template <std::size_t N>
std::span<const std::string_view> for_mode(const std::array<std::string_view, N>& list, Turn& t) {
    // The last entry is dropped by position, whatever it is, so a list passed here must end with
    // the wake word.
    return t.wake() ? std::span(list) : std::span(list).first(N - 1);
}

// The text is free speech and may hold spaces or signs with a meaning in an address, so it is
// encoded before it becomes the value of q.
void search(Turn& t, const std::string& text) {
    t.io().os.browser->open(t.io().settings.google_search + "/search?q=" + url_component(text));
}

void open_route(Turn& t, const std::vector<std::string>& points) {
    t.io().os.browser->open(t.io().settings.google_maps + "/maps/dir/" + route_path(points));
}

// Returns the utterance with each listed pronoun replaced by the search subject. It works on a
// copy, so t.said() keeps the original words. With the subject "Hamlet", "does it have a sequel"
// becomes "does Hamlet have a sequel".
std::string with_subject(const SearchSubject& subject, Turn& t,
                         std::span<const std::string_view> pronouns) {
    // Without a subject there is nothing to put in place of the pronoun, so the handler ends with
    // an exception before any page is opened.
    if (!subject) throw std::runtime_error("there is no search subject yet");
    std::string text = t.said();
    for (auto pronoun : pronouns) replace_all(text, pronoun, *subject);
    if (t.wake()) replace_all(text, "Mavu", "");
    return text;
}

// Tells route where its first point comes from: the spoken words alone, or the computer's location
// placed in front of them.
enum class From { Said, Here };

// Opens the route the utterance names: its fillers removed (the wake word too in wake mode), cut
// into points at its separators; From::Here puts the computer's city and country (IP
// geolocation; a failed lookup counts as empty fields) in front of the first point.
template <std::size_t N>
Handler route(const char* reply, const std::array<std::string_view, N>& fillers,
              std::span<const std::string_view> separators, From from = From::Said) {
    // The filler array is captured by reference and the separators as a span, so both must outlive
    // the handler. The arrays at namespace scope do; a temporary would not.
    return [reply, &fillers, separators, from](Turn& t) {
        t.reply(reply);
        std::string route = t.said();
        remove_fillers(route, for_mode(fillers, t));
        // Spaces aside, "directions from home to work" is now "home to work" and is cut into
        // "home" and "work".
        auto points = route_points(route, separators);
        if (from == From::Here) {
            platform::GeoRecord here;
            try {
                here = t.io().os.geolocation->lookup();
            } catch (const std::exception&) {
                // The lookup answers a network failure with empty fields, never with an error.
            }
            // front() is valid because route_points returns at least one point. For "directions to
            // Lviv" the text before "to" is blank, so the first point becomes the city and country
            // and the second stays "Lviv".
            points.front() =
                field_text(here, "city") + " " + field_text(here, "country") + points.front();
        }
        open_route(t, points);
    };
}

}  // namespace

// Cuts the text at every separator and returns the pieces in order. Empty pieces are kept and
// spaces are not trimmed: "to Lviv" with the separator "to" gives "" and " Lviv". Text without a
// separator comes back as a single point, and so does empty text, so the result is never empty.
std::vector<std::string> route_points(std::string_view text,
                                      std::span<const std::string_view> separators) {
    std::vector<std::string> points{std::string(text)};
    // Each separator in turn cuts every point, left to right and without overlaps, as replacing
    // it by "/" in the whole text would; a separator holds no "/", so none spans two points.
    for (const auto separator : separators) {
        // An empty separator would be found at every start position without moving it forward, and
        // the inner loop would never end.
        if (separator.empty()) continue;
        std::vector<std::string> cut;
        for (const auto& point : points) {
            std::size_t start = 0;
            // The search resumes behind the separator just found. "a to b to c" gives "a " and " b
            // " here, and the rest follows after the loop.
            for (std::size_t hit; (hit = point.find(separator, start)) != std::string::npos;
                 start = hit + separator.size())
                cut.push_back(point.substr(start, hit - start));
            // The piece after the last hit, or the whole point if there was none. It is added even
            // when empty, so no point gets lost.
            cut.push_back(point.substr(start));
        }
        // The next separator works on these pieces: with "to" and "and", "Rome and Milan" passes
        // the first round whole and is cut in the second.
        points = std::move(cut);
    }
    return points;
}

// Each point is encoded on its own and the slashes between them are added afterwards, so they stay
// real path separators. No points give an empty string.
std::string route_path(std::span<const std::string> points) {
    std::string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) out += '/';
        out += url_path_segment(points[i]);
    }
    return out;
}

Run weather_and_news(Mode m) {
    // Keeps the place in the query: "what's the temperature in London" loses "what's the" and
    // searches for "temperature in London".
    const Handler weather_in = [](Turn& t) {
        t.reply("Here is the weather");
        std::string text = t.said();
        remove_fillers(text, k_weather_fillers);
        search(t, text);
    };
    const Handler weather = [](Turn& t) {
        t.reply("Here is the weather");
        search(t, "weather");
    };
    const Handler news = [](Turn& t) {
        t.reply("Here is the latest news");
        t.io().os.browser->open(t.io().settings.google_news);
    };
    // The rows with a place come first, because "weather in Paris" also contains "weather" and the
    // general row would search without the city. Phrases such as "will it rain" are compared with
    // the whole utterance.
    return family_run(
        "weather and news", m,
        {
            {with_wake_word(has("weather like in") || has("weather in") ||
                            has("temperature like in") || has("temperature in")),
             each_has({"weather like in", "weather in", "temperature like in", "temperature in"}),
             weather_in,
             {"Mavu what is the weather in Paris", "what's the temperature in London"}},
            {with_wake_word(has_any({"weather", "forecast", "temperature", "windy", "sunny",
                                     "rainy", "foggy", "be hot", "be cold", "warmy", "be warm"}) ||
                            (has_any({"take", "need"}) && has("umbrella"))) ||
                 eq("Mavu will wind be") || eq("Mavu will sun be") || eq("Mavu will rain be") ||
                 eq("Mavu will it rain") || eq("Mavu will fog be") || eq("Mavu will it fog"),
             {has("weather"), has("forecast"), has("temperature"), has("windy"), eq("will wind be"),
              has("sunny"), eq("will sun be"), has("rainy"), eq("will rain be"), eq("will it rain"),
              has("foggy"), eq("will fog be"), eq("will it fog"), has("take") && has("umbrella"),
              has("need") && has("umbrella"), has("be hot"), has("be cold"), has("warmy"),
              has("be warm")},
             weather,
             {"Mavu what's the weather", "will it rain", "do I need an umbrella"}},
            {with_wake_word(has("news") || has("News")),
             {has("news"), has("News")},
             news,
             {"Mavu what's in the news", "latest news"}},
        });
}

// The subject is captured by reference and read when the question is asked, so a subject set after
// this call is seen. The object must therefore outlive the returned Run.
Run actor_questions(const SearchSubject& subject, Mode m) {
    return family_run("actor questions", m,
                      {{with_wake_word(has("what") && has("actors")) ||
                            with_wake_word(has("which") && has("actors")),
                        each_has({"what actors", "which actors", "which other actors"}),
                        [&subject](Turn& t) {
                            // Spoken before the subject is checked, so this sentence is heard even
                            // when with_subject then throws.
                            t.say("Here are the actors");
                            search(t, with_subject(subject, t, k_actor_pronouns));
                        },
                        {"Mavu what actors play in Titanic", "which actors are in it"}}});
}

Run pronoun_questions(const SearchSubject& subject, Mode m) {
    // The space at the end keeps longer words out: "is here" does not start with "is her ".
    static constexpr std::array k_starts = {
        "is he "sv,   "is his "sv,   "is she "sv,   "is her "sv,   "is it "sv,
        "does he "sv, "does his "sv, "does she "sv, "does her "sv, "does it "sv};
    // Collects the wake-mode alternatives into one condition. It starts empty because there is no
    // first condition to add to yet; the first round fills it and later rounds extend it with
    // "or". As the list of starts is not empty, it has a value after the loop.
    std::optional<Pred> any;
    std::vector<Pred> each;
    for (const auto s : k_starts) {
        Pred p = starts("Mavu " + std::string(s));
        any = any ? std::move(*any) || std::move(p) : std::move(p);
        each.push_back(starts(s));
    }
    return family_run("pronoun questions", m,
                      {{std::move(any),
                        std::move(each),
                        [&subject](Turn& t) { search(t, with_subject(subject, t, k_pronouns)); },
                        {"Mavu is she married", "is he married", "does it have a sequel"}}});
}

// The local factory makes one handler per reply text, so the rows differ in what they say and
// share the way they open the map. "locate the Louvre" loses "locate" and opens the place "the
// Louvre".
Run places(Mode m) {
    const auto act = [](const char* reply) -> Handler {
        return [reply](Turn& t) {
            t.reply(reply);
            std::string place = t.said();
            remove_fillers(place, for_mode(k_place_fillers, t));
            t.io().os.browser->open(t.io().settings.google_maps + "/maps/place/" +
                                    url_path_segment(place));
        };
    };
    const char* maps = "Here is what I found on maps";
    // In a conversation " map" has its own reply; the wake-mode rule answers every form alike.
    return family_run(
        "places", m,
        {
            {with_wake_word(has("location")) || with_wake_word(has(" maps")) ||
                 with_wake_word(has(" map")) || with_wake_word(has("locate")),
             {has("location"), has(" maps")},
             act(maps),
             {"Mavu show the location of the Eiffel tower", "what is the location of the Louvre",
              "Kyiv on Google maps"}},
            {{}, {has(" map")}, act("Here is what I found on map"), {"show Lviv on the map"}},
            {{}, {has("locate")}, act(maps), {"locate the Louvre"}},
        });
}

Run distance(Mode m) {
    return family_run("distance", m,
                      {{starts("Mavu how far ") || with_wake_word(has("distance")),
                        {starts("how far "), has("distance")},
                        route("Here is how far is it", k_distance_fillers, k_distance_separators),
                        {"Mavu how far is Lviv from Kyiv", "how far is Paris from London",
                         "distance between Rome and Milan"}}});
}

// "direction " ends in a space and so does not match "directions", which is why both forms are
// listed.
Run directions_from(Mode m) {
    return family_run("directions from", m,
                      {{with_wake_word(has("direction ") && has("from")) ||
                            with_wake_word(has("directions ") && has("from")),
                        {has("direction ") && has("from"), has("directions ") && has("from")},
                        route("Here is directions", k_from_fillers, k_route_separators),
                        {"Mavu directions from Kyiv to Lviv", "directions from home to work"}}});
}

// The only route that asks for the computer's location, since the user names just the destination.
// "directions to Lviv from Kyiv" fits this condition as well as that of directions_from, so the
// order in which the two are tried decides who answers.
Run directions_to(Mode m) {
    return family_run("directions to", m,
                      {{with_wake_word(has("direction to ") || has("directions to ")),
                        each_has({"direction to ", "directions to "}),
                        route("Here is directions", k_to_fillers, k_route_separators, From::Here),
                        {"Mavu directions to Lviv", "directions to the airport"}}});
}

}  // namespace mavu::commands
