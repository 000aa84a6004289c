#include "commands/music.h"

#include <array>
#include <span>
#include <string_view>

#include "base/url.h"
#include "core/text.h"
#include "core/turn.h"
#include "tasks/launcher.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// Spoken both when no music files are known and when the chosen file fails to open.
constexpr const char* k_no_music = "I haven't found any music yet, please try again later";

// Removed in this order, also inside words ("birdsong" loses its "song").
constexpr std::array k_song_fillers = {
    "play song"sv,   "turn on a song"sv, "turn a song"sv, "find song"sv, "search for song"sv,
    "search song"sv, "play"sv,           "songs"sv,       "song"sv,      "Mavu"sv};

// In a conversation the commands that start music playing go back to wake mode.
void popular_songs(Turn& t) {
    t.reply("Sure, turning world top 100 songs");
    t.io().os.browser->open(t.io().settings.youtube_music +
                            "/watch?v=" + url_component(t.io().settings.top_songs_video_id));
    t.end_conversation();
}

void playlist(Turn& t) {
    t.reply("Sure, turning music on");
    t.io().os.browser->open(t.io().settings.youtube_music +
                            "/watch?v=&list=" + url_component(t.io().settings.music_playlist_id));
    t.end_conversation();
}

// Only says whether files are known; playing one takes a second command, "random song", which has
// its own row.
void inventory(const Discovered& found, Turn& t) {
    if (found.music().empty()) return t.reply(k_no_music);
    t.reply("I found some music on your device. If you want me to play it - say 'Random song'");
}

void random_song(const Discovered& found, Turn& t) {
    const auto songs = found.music();
    // This return must come before the draw, since an empty list has no valid index; with three
    // songs the index has to be 0, 1 or 2.
    if (songs.empty()) return t.reply(k_no_music);
    const auto& song = songs[t.io().os.random->below(static_cast<int>(songs.size()))];
    if (tasks::open_path(t.io(), song, platform::Wait::ForExit) != 0) return t.reply(k_no_music);
    t.reply("I choose this");
    t.show(song);
    t.end_conversation();
}

void song_search(Turn& t) {
    t.reply("I found this song on the web");
    // The fillers are cut from a copy, which leaves the turn's own utterance whole while the
    // shortened text becomes the search query.
    std::string text = t.said();
    remove_fillers(text, t.fillers(k_song_fillers));
    t.io().os.browser->open(t.io().settings.google_search + "/search?q=" + url_component(text));
    t.wait(1);
}

void next_track(Turn& t) {
    t.io().keys.press("nexttrack");
    t.reply("Okay, next one...");
}

void previous_track(Turn& t) {
    t.io().keys.press("prevtrack");
    t.reply("Okay, previous one...");
}

}  // namespace

Run music(const Discovered& found, Mode m) {
    const Handler inventory_act = [&found](Turn& t) { inventory(found, t); };
    const Handler random_act = [&found](Turn& t) { random_song(found, t); };
    // The wake-mode rules take "some song" and "top 100 song" together with "another music";
    // a conversation asks for them after the playlist rule.
    return family_run(
        "music", m,
        {
            {with_wake_word(has_any({"another music", "some song", "top 100 song"})),
             {has("another music")},
             popular_songs,
             {"Mavu play some song", "play another music"}},
            in_both_modes(has("my music") || (has("music") && has("on my computer")) ||
                              (has("music") && has("on computer")),
                          inventory_act, {"Mavu play my music", "what music is on my computer"}),
            in_both_modes(has("random song"), random_act,
                          {"Mavu play a random song", "random song please"}),
            in_both_modes(has("music"), playlist, {"Mavu turn on music", "play some music"}),
            {{},
             {has_any({"some song", "top 100 song"})},
             popular_songs,
             {"play the top 100 songs", "sing some song"}},
            in_both_modes(has("play song"), song_search,
                          {"Mavu play song Yesterday", "play song Imagine"}),
            in_both_modes(has_any({"next song", "don't like this song", "not like this song",
                                   "don't like song", "not like song"}),
                          next_track, {"Mavu next song", "I don't like this song"}),
            in_both_modes(has("previous song"), previous_track,
                          {"Mavu previous song", "go back to the previous song"}),
        });
}

}  // namespace mavu::commands
