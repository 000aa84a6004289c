#include "commands/web_questions.h"

#include <array>
#include <span>
#include <string_view>

#include "base/bounded_text.h"
#include "base/url.h"
#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// Encyclopedia answers are spoken slower than the other replies.
constexpr int k_encyclopedia_rate = 175;

// The service's text is cut before it is spoken or shown: an article's opening sentence runs to
// about 400 characters at most, and 600 (some 35 s at rate 175) leaves room for that while a
// summary that never ends a sentence stops there. A summary runs to about 1000 characters; the
// window shows up to 1200.
constexpr std::size_t k_spoken_answer_chars = 600;
constexpr std::size_t k_shown_summary_chars = 1200;

// Wake mode removes all of them; conversation mode stops before the final "Mavu".
constexpr std::array k_video_fillers = {"on YouTube kids"sv,
                                        "in YouTube kids"sv,
                                        "with YouTube kids"sv,
                                        "YouTube kids"sv,
                                        "on YouTube"sv,
                                        "in YouTube"sv,
                                        "with YouTube"sv,
                                        "YouTube"sv,
                                        "turn me on"sv,
                                        "turn on"sv,
                                        "turn me"sv,
                                        "find me for"sv,
                                        "find me"sv,
                                        "search me for"sv,
                                        "search me"sv,
                                        "search for"sv,
                                        "for me"sv,
                                        "play a"sv,
                                        "play"sv,
                                        "search"sv,
                                        "find"sv,
                                        "turn"sv,
                                        "Mavu"sv};

// This list is applied whole in both modes, its "Mavu" included. Longer phrases have to precede
// their own beginnings: "tell me about Mars" loses "tell me about" in one go, whereas an earlier
// "tell me" would leave "about Mars" as the query.
constexpr std::array k_encyclopedia_fillers = {"search Wikipedia for"sv,
                                               "search Wikipedia"sv,
                                               "search Wiki for"sv,
                                               "search Wiki"sv,
                                               "take me to the"sv,
                                               "take me to a"sv,
                                               "take me to"sv,
                                               "tell me a fact about"sv,
                                               "tell me a fact"sv,
                                               "tell me what about"sv,
                                               "tell me what"sv,
                                               "tell me more about"sv,
                                               "tell me about"sv,
                                               "tell me more"sv,
                                               "find me for"sv,
                                               "find for me"sv,
                                               "find me"sv,
                                               "find for"sv,
                                               "find"sv,
                                               "search me for"sv,
                                               "search for me"sv,
                                               "search for"sv,
                                               "search me"sv,
                                               "search"sv,
                                               "on Wiki"sv,
                                               "on Wikipedia"sv,
                                               "in Wiki"sv,
                                               "in Wikipedia"sv,
                                               "through Wiki"sv,
                                               "through Wikipedia"sv,
                                               "who is"sv,
                                               "tell me"sv,
                                               "page of"sv,
                                               "page"sv,
                                               "who"sv,
                                               "Wikipedia"sv,
                                               "Wiki"sv,
                                               "means"sv,
                                               "mean"sv,
                                               "what"sv,
                                               "Mavu"sv,
                                               "I'll see"sv};

// Both modes remove the same search fillers; only the want-to-watch ones stand elsewhere, which
// matters when "me" or "the" occur inside them.
constexpr std::array k_search_fillers_head = {
    "search me for"sv,  "search me please"sv,  "search for me please"sv,
    "search for me"sv,  "search Google for"sv, "find me for"sv,
    "find me please"sv, "find the me"sv,       "turn me on"sv,
    "turn for me"sv,    "search through"sv,    "search Google"sv,
    "search me"sv,      "turn me"sv,           "turn on"sv,
    "find me"sv,        "find for"sv,          "search for"sv,
    "for me"sv};
// The two longer forms come first; if "want to watch" were removed before them, "I" or "he" would
// stay in the query.
constexpr std::array k_want_to_watch = {"I want to watch"sv, "he want to watch"sv,
                                        "want to watch"sv};
// Single words belong after the phrases of the head list. Were "find" removed before "find for", a
// stray "for" would be searched along with the rest.
constexpr std::array k_search_fillers_tail = {"show me"sv, "show"sv, "turn"sv, "search"sv,
                                              "me"sv,      "the"sv,  "find"sv, "please"sv};
constexpr std::array k_wake_word = {"Mavu"sv};
// Here the want-to-watch phrases are removed before the single words of the tail, so "me" and
// "the" cannot break them up first. "Mavu" closes both joined lists and is thus removed in a
// conversation too.
constexpr auto k_search_fillers_wake =
    joined(k_search_fillers_head, k_want_to_watch, k_search_fillers_tail, k_wake_word);
constexpr auto k_search_fillers =
    joined(k_search_fillers_head, k_search_fillers_tail, k_want_to_watch, k_wake_word);

// The returned span only views one of the two joined arrays; it stays valid because they have
// static storage.
std::span<const std::string_view> search_fillers(const Turn& t) {
    if (t.wake()) return k_search_fillers_wake;
    return k_search_fillers;
}

void open(Turn& t, const std::string& address) {
    t.io().os.browser->open(address);
}

// The text goes into the address as one percent-encoded component, leading space and all.
std::string google_search(const Settings& s, const std::string& text) {
    return s.google_search + "/search?q=" + url_component(text);
}

// The site is a pointer to a Settings member, so one handler body serves both video sites, and the
// address is read from the turn's settings when the handler runs, not when the row is built.
Handler video_search(const char* reply, std::string Settings::*site) {
    return [reply, site](Turn& t) {
        t.reply(reply);
        // Phrases with "YouTube kids" are listed before those with "YouTube", otherwise "kids"
        // would stay in the query. In a conversation "find cats on YouTube" first loses "on
        // YouTube", then "find", and " cats " is what goes into the address.
        remove_fillers(t.said(), t.fillers(k_video_fillers));
        open(t, t.io().settings.*site + "/results?search_query=" + url_component(t.said()));
    };
}

// Opens the start page whatever else was said; the mode changes only the reply.
void classroom(Turn& t) {
    t.reply(t.wake() ? "As for now, I only know Google Classroom, opening it..."
                     : "Opening Classroom");
    open(t, t.io().settings.google_classroom + "/");
}

std::vector<Row> video_rows() {
    const auto asked = [](const char* prefix, const char* site) {
        return starts(prefix) && has(site);
    };
    return {
        {asked("Mavu find", "YouTube kids") || asked("Mavu search", "YouTube kids") ||
             wake_and({"YouTube kids"}),
         {asked("find", "YouTube kids") || asked("search", "YouTube kids") || has("YouTube kids")},
         video_search("Opening YouTube Kids", &Settings::youtube_kids),
         {"Mavu find cartoons on YouTube kids", "search peppa pig on YouTube kids"}},
        {asked("Mavu find", "YouTube") || asked("Mavu search", "YouTube") || wake_and({"YouTube"}),
         {asked("find", "YouTube") || asked("search", "YouTube") || has("YouTube")},
         video_search("Opening Youtube", &Settings::youtube),
         {"Mavu search cat videos on YouTube", "find guitar lessons on YouTube"}},
        in_both_modes(has("classroom"), classroom, {"Mavu open classroom", "open my classroom"}),
    };
}

// Kind A names Wikipedia and only apologises when it finds nothing; kind B is a bare question
// and falls back to a web search.
enum class Kind { A, B };

// Makes a handler that looks the question up and speaks the article's first sentence while the
// window shows the summary. Any std::exception from the steps in the try block, not from the
// lookup alone, leads to the apology. The handler keeps a reference to the state, which must
// outlive it, and the found pointer, which must point to lasting text such as a literal.
Handler answer(SearchState& state, Kind kind, const char* found) {
    return [&state, kind, found](Turn& t) {
        // Declared outside the try block so that the fallback search can use it; it is still empty
        // if something throws before the fillers are gone.
        std::string query;
        try {
            t.say("Searching through Wikipedia");
            remove_fillers(t.said(), k_encyclopedia_fillers);
            remove_fillers(t.said(), wake_word_names());
            // "who is Ada Lovelace" has become " Ada Lovelace" here, and that is also what a kind
            // B fallback searches for.
            query = t.said();
            const auto article = t.io().os.encyclopedia->lookup(query);
            t.show(bounded_text(article.summary, k_shown_summary_chars));
            const std::string sentence =
                bounded_text(article.first_sentence, k_spoken_answer_chars);
            t.io().speech.mavu_say(sentence, Tone{k_encyclopedia_rate});
            // The found phrase is not spoken now; it only introduces the sentence when the answer
            // is repeated.
            t.state().repeat = found + sentence;
            // Set as the last step, so a failed lookup keeps the earlier subject, and the web
            // fallback does not change it either.
            state.for_next_search = query;
        } catch (const std::exception& e) {
            t.io().log().debug(e.what());
            if (kind == Kind::A) {
                t.say("I can't find this on Wikipedia");
            } else {
                t.say("I can't find this on Wikipedia, searching through internet...");
                open(t, google_search(t.io().settings, query));
            }
        }
    };
}

std::vector<Row> encyclopedia_rows(SearchState& s) {
    constexpr const char* here = "Here is what I found on Wikipedia";
    constexpr const char* found = "I found something on Wikipedia";
    return {
        {wake_and({"Wikipedia"}) || wake_and({" Wiki"}),
         {has("Wikipedia")},
         answer(s, Kind::A, here),
         {"Mavu Wikipedia Albert Einstein", "Wikipedia Paris"}},
        {std::nullopt,
         {has(" Wiki")},
         answer(s, Kind::A, found),
         {"Paris on Wiki", "look up Berlin on Wiki"}},
        {wake_and({"tell me "}) || wake_and({"who "}) || wake_and({"what "}),
         {has("tell me "), has("who "), has("what ")},
         answer(s, Kind::B, found),
         {"Mavu who is Albert Einstein", "who was Isaac Newton", "tell me about the Moon"}},
    };
}

// What is asked is what is left after the fillers (and, where given, the misheard wake words).
enum class Query { Fillers, FillersAndNames, Utterance };

// The state may be null, and then the search leaves no subject behind. Otherwise the pointer is
// kept in the handler, and the state must live as long as the handler does.
Handler search(SearchState* state, Query q, const char* reply) {
    return [state, q, reply](Turn& t) {
        t.reply(reply);
        // Query::Utterance skips this and searches for the words as spoken. With the fillers
        // removed, "find me a hotel" becomes " a hotel".
        if (q != Query::Utterance) remove_fillers(t.said(), search_fillers(t));
        if (q == Query::FillersAndNames) remove_fillers(t.said(), wake_word_names());
        open(t, google_search(t.io().settings, t.said()));
        // Stores the same shortened text that was just searched for, and only after the page has
        // been opened: if opening throws, the earlier subject remains.
        if (state) state->for_next_search = t.said();
    };
}

std::vector<Row> search_rows(SearchState& s) {
    constexpr const char* here = "Here is what I found";
    const auto whole = search(nullptr, Query::Utterance, here);
    const auto asked = search(nullptr, Query::Fillers, here);
    Pred questions = wake_and({"how "});
    for (const char* w : {"why ", "when ", "where is ", "where to ", "where", "how to ",
                          "how much ", "does ", "show me "})
        questions = std::move(questions) || wake_and({w});
    return {
        in_both_modes(has("find "),
                      search(&s, Query::FillersAndNames, "I found something on Google"),
                      {"Mavu find cheap flights", "find a pizza recipe"}),
        {wake_and({"search "}) || wake_and({"want to watch"}),
         {has("search "), has("want to watch")},
         search(&s, Query::FillersAndNames, here),
         {"Mavu search best laptops", "search cheap hotels"}},
        {questions,
         {has("how "), has("why "), has("when "), has("where is ")},
         whole,
         {"Mavu how tall is Everest", "why is the sky blue", "where is Lviv"}},
        {std::nullopt, {has("where to ")}, asked, {"where to eat in Paris"}},
        {std::nullopt,
         {has("where"), has("how to "), has("how much "), has("does ")},
         whole,
         {"where can I buy shoes", "does a spider sleep"}},
        {std::nullopt, {has("show me ")}, asked, {"show me pictures of cats"}},
    };
}

}  // namespace

Run video_search_and_classroom(Mode mode) {
    return family_run("video search and classroom", mode, video_rows());
}

// The rows hold references to the state, so it must outlive the returned Run; the same goes for
// web_search. Passing one object to both lets the most recent of these searches decide the
// subject.
Run encyclopedia(SearchState& state, Mode mode) {
    return family_run("encyclopedia", mode, encyclopedia_rows(state));
}

Run web_search(SearchState& state, Mode mode) {
    return family_run("web search", mode, search_rows(state));
}

}  // namespace mavu::commands
