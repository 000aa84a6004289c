#include "commands/editing_keys.h"

#include <array>
#include <string>

#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// Single words, removed in a second pass once "site" itself is gone.
constexpr std::array k_site_fillers = {"on"sv, "in"sv, "this"sv, "the"sv};
// The order is relied on: find_on_site takes the first three as the "on" group and the last three
// as the "in" group, so a new phrase needs that slicing changed too.
constexpr std::array k_site_phrases = {"on this site"sv, "on the site"sv, "on site"sv,
                                       "in this site"sv, "in the site"sv, "in site"sv};
constexpr std::array k_find_words = {"find"sv, "search"sv};

constexpr const char* k_type_now = "You can now type what you need";

// The find bar opens a moment after the wait; what is left of the utterance is typed as it is.
void search_for(Turn& t, const std::string& text) {
    // Gives the window one second before the shortcut is sent.
    t.wait(1);
    t.io().keys.hotkey({"ctrl", "f"});
    t.io().speech.mavu_write(text);
    t.reply("Searching");
}

// Nothing is typed here: the bar is left open and the reply invites the user to give the text
// next.
void open_find_bar(Turn& t) {
    t.io().keys.hotkey({"ctrl", "f"});
    t.reply(k_type_now);
}

constexpr std::array k_media_rows = {
    KeyRow{"=Mavu next", "=next", "press nexttrack", "Next track", {"Mavu next", "next"}},
    KeyRow{"=Mavu previous",
           "=previous",
           "press prevtrack",
           "Previous track",
           {"Mavu previous", "previous"}},
    KeyRow{"=Mavu play", "=play", "press playpause", "Starting sound...", {"Mavu play", "play"}},
    KeyRow{"=Mavu pause", "=pause", "press playpause", "Sound was paused", {"Mavu pause", "pause"}},
    KeyRow{"=Mavu stop it",
           "=stop it",
           "press playpause",
           "Sound was paused",
           {"Mavu stop it", "stop it"}},
};

// "presed" is the program's own spelling.
constexpr std::array k_editing_rows = {
    KeyRow{"Mavu&undo", "undo", "hotkey ctrl,z", "Pressed undo", {"Mavu undo that", "undo"}},
    KeyRow{"Mavu&copy",
           "copy|=Corby|=coffee|=call P|=call Ty|=coughing",
           "hotkey ctrl,c",
           "Copied",
           {"Mavu copy this", "copy that", "coffee"}},
    KeyRow{"Mavu&paste",
           "paste|=baste|=phased|=placed|=based",
           "hotkey ctrl,v",
           "Pasted",
           {"Mavu paste it here", "paste", "based"}},
    KeyRow{"=Mavu save", "=save", "hotkey ctrl,s", "Saved", {"Mavu save", "save"}},
    KeyRow{"=Mavu escape", "=escape", "press esc", "Pressed escape", {"Mavu escape", "escape"}},
    KeyRow{
        "Mavu& tab|=Mavu tab", " tab|=tab", "press tab", "Pressed tab", {"Mavu press tab", "tab"}},
    KeyRow{"Mavu&caps lock",
           "caps lock",
           "press capslock",
           "Capslock is on now",
           {"Mavu turn on caps lock", "caps lock"}},
    KeyRow{"=Mavu enter", "=enter", "press enter", "Entered", {"Mavu enter", "enter"}},
    KeyRow{"Mavu&double backspace",
           "double backspace",
           "press backspace; press backspace",
           "I presed backspace two times",
           {"Mavu double backspace", "double backspace"}},
    KeyRow{"Mavu&triple backspace",
           "triple backspace",
           "press backspace; press backspace; press backspace",
           "I presed backspace three times",
           {"Mavu triple backspace", "triple backspace"}},
    KeyRow{"Mavu&backspace",
           "backspace",
           "press backspace",
           "I presed backspace",
           {"Mavu press backspace", "backspace"}},
    KeyRow{"Mavu&double space",
           "double space",
           "press space; press space",
           "I presed spacebar two times",
           {"Mavu double space", "double space"}},
    KeyRow{"Mavu&triple space",
           "triple space",
           "press space; press space; press space",
           "I presed spacebar three times",
           {"Mavu triple space", "triple space"}},
    KeyRow{"Mavu&spacebar|Mavu&press space|=Mavu space",
           "spacebar;press space|=space",
           "press space",
           "I presed spacebar",
           {"Mavu press space", "spacebar", "space"}},
    // Wake mode never selects: six rounds of three backspaces and three deletes.
    KeyRow{"Mavu&delete all",
           "delete all|delete everything",
           "press backspace; press backspace; press backspace; press delete; press delete; "
           "press delete; press backspace; press backspace; press backspace; press delete; "
           "press delete; press delete; press backspace; press backspace; press backspace; "
           "press delete; press delete; press delete; press backspace; press backspace; "
           "press backspace; press delete; press delete; press delete; press backspace; "
           "press backspace; press backspace; press delete; press delete; press delete; "
           "press backspace; press backspace; press backspace; press delete; press delete; "
           "press delete",
           "I pressed delete and backspace 18 times ;)",
           {"Mavu delete all", "delete everything"},
           "hotkey ctrl,a; press backspace",
           "Everything should be deleted now"},
    KeyRow{"=Mavu delete|Mavu&press delete",
           "=delete|press delete",
           "press delete",
           "Deleted",
           {"Mavu delete", "press delete"}},
    KeyRow{"Mavu&double delete",
           "double delete",
           "press delete; press delete",
           "I pressed delete two times",
           {"Mavu double delete", "double delete"}},
    KeyRow{"Mavu&triple delete",
           "triple delete",
           "press delete; press delete; press delete",
           "I pressed delete three times",
           {"Mavu triple delete", "triple delete"}},
    KeyRow{"=Mavu home|=Mavu start",
           "=home;=start",
           "press home",
           "I pressed home button",
           {"Mavu home", "home"}},
    KeyRow{"=Mavu end|=Mavu and",
           "=end|=and",
           "press end",
           "I pressed end button",
           {"Mavu end", "and"}},
    KeyRow{"=Mavu page app|=Mavu page up|=Mavu age up|=Mavu age app",
           "=page app|=page up|=age up|=age app",
           "press pg up",
           "I pressed Page Up button",
           {"Mavu page up", "page up"}},
    KeyRow{"=Mavu page down|=Mavu age down",
           "=page down|=age down",
           "press pg dn",
           "I pressed Page Down button",
           {"Mavu page down", "page down"}},
    KeyRow{"Mavu&select all",
           "select all",
           "hotkey ctrl,a",
           "I selected all of the text",
           {"Mavu select all", "select all"}},
    KeyRow{"Mavu&screenshot|Mavu&printscreen",
           "screenshot|printscreen",
           "hotkey printscreen",
           "I took a screenshot, you can paste it",
           {"Mavu take a screenshot", "printscreen"},
           {},
           "I took screenshot, you can paste it now"},
};

}  // namespace

// The family is named differently in each list.
Run find_on_site(Mode mode) {
    std::vector<Row> rows;
    if (mode == Mode::Wake) {
        std::optional<Pred> any;
        for (auto word : k_find_words)
            for (auto phrase : k_site_phrases) {
                Pred whole = eq("Mavu " + std::string(word) + " " + std::string(phrase));
                any = any ? std::move(*any) || std::move(whole) : std::move(whole);
            }
        rows.push_back({std::move(any),
                        {},
                        open_find_bar,
                        {"Mavu find on this site", "Mavu search in the site"}});
        return family_run("find on this site", mode, std::move(rows));
    }
    // For each word: the "on" phrases whole, then typed, then the "in" phrases likewise.
    for (auto word : k_find_words)
        for (std::size_t half = 0; half < 2; ++half) {
            const auto phrases = std::span(k_site_phrases).subspan(half * 3, 3);
            for (auto phrase : phrases) {
                const std::string whole = std::string(word) + " " + std::string(phrase);
                rows.push_back({{}, {eq(whole)}, open_find_bar, {whole}});
            }
            for (auto phrase : phrases)
                rows.push_back({{},
                                {has(word) && has(phrase)},
                                [word, phrase](Turn& t) {
                                    std::string text = t.said();
                                    replace_all(text, word, "");
                                    replace_all(text, phrase, "");
                                    search_for(t, text);
                                },
                                {std::string(word) + " cats " + std::string(phrase)}});
        }
    return family_run("find or search on the site", mode, std::move(rows));
}

Run find_on_site_with_text(Mode mode) {
    return family_run("find on the site with a text", mode,
                      {{wake_and({"find", "site"}) || wake_and({"search", "site"}),
                        {},
                        [](Turn& t) {
                            std::string text = t.said();
                            remove_fillers(text, {"find"sv, "search"sv, "site"sv, "Mavu"sv});
                            remove_fillers(text, k_site_fillers);
                            search_for(t, text);
                        },
                        {"Mavu find cats on this site", "Mavu search the site for shoes"}}});
}

// These phrases must be the whole utterance, so a longer sentence containing "next" or "play" does
// not press a key.
Run media_keys(Mode mode) {
    return family_run("media keys", mode, key_rows(k_media_rows));
}

// Table order counts where phrases overlap: "double backspace" contains "backspace", and "double
// spacebar" contains "spacebar", so the double and triple rows stand before the single ones. Plain
// "delete" can stand ahead of "double delete" because it matches only as a whole utterance. Where
// a row has a fifth and sixth column, they give the conversation its own keys and reply.
Run editing_keys(Mode mode) {
    return family_run("editing keys", mode, key_rows(k_editing_rows));
}

}  // namespace mavu::commands
