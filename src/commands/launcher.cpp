#include "commands/launcher.h"

#include <array>
#include <span>
#include <string_view>

#include "core/text.h"
#include "core/turn.h"
#include "tasks/launcher.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;
using tasks::Launcher;

// The launcher workers: slot, reply and the search box's fall-back name.
constexpr Launcher k_vlc{"open_vlc_plr_thread", "vlc", "VLC Player opened", "vlc"};
constexpr Launcher k_kdenlive{"open_kdenlive_thread", "kdenlive", "KDenlive opened", "KDenlive"};
constexpr Launcher k_illustrator{"open_illustrator_thread", "illustrator",
                                 "Adobe Illustrator opened", "Adobe Illustrator"};
constexpr Launcher k_zoom{"open_zoom_thread", "zoom", "Zoom opened", "Zoom"};
constexpr Launcher k_qt_designer{"open_qt_designer_thread", "qt_designer", "QT Designer opened",
                                 "QT Designer"};
// Binance and Sublime Text are the entries that set the last field, and both announce "Opening
// ..." where the others say "... opened".
constexpr Launcher k_binance{"open_binance_thread", "binance", "Opening Binance", "Binance", true};
constexpr Launcher k_telegram{"open_telegram_thread", "telegram", "Telegram opened", "Telegram"};
constexpr Launcher k_viber{"open_viber_thread", "viber", "Viber opened", "Viber"};
constexpr Launcher k_chrome{"open_chrome_thread", "chrome", "Google Chrome opened", "Chrome"};
constexpr Launcher k_sublime{"open_sublime_thread", "sublime", "Opening Sublime Text",
                             "Sublime Text", true};
constexpr Launcher k_skype{"open_skype_thread", "skype", "Skype opened", "Skype"};
constexpr Launcher k_torrent_web{"open_torrent_web_thread", "torrent_web", "uTorrent Web opened",
                                 "uTorrent Web"};
// Has its own slot, apart from the web edition's, just as the two Firefox editions below have
// theirs.
constexpr Launcher k_torrent{"open_torrent_thread", "torrent", "uTorrent opened", "uTorrent"};
constexpr Launcher k_teamviewer{"open_teamviewer_thread", "teamviewer", "Team Viewer opened",
                                "Team Viewer"};
constexpr Launcher k_obs{"open_obs_studio_thread", "obsstudio", "OBS Studio opened", "OBS Studio"};
constexpr Launcher k_edge{"open_microsoft_edge_thread", "microsoft_edge", "Microsoft Edge opened",
                          "Microsoft Edge"};
constexpr Launcher k_tor{"open_tor_browser_thread", "tor_browser", "Tor Browser opened",
                         "Tor Browser"};
constexpr Launcher k_firefox_dev{"open_firefox_dev_thread", "firefox_developer",
                                 "Firefox Developer Edition opened", "Firefox Developer Edition"};
constexpr Launcher k_firefox{"open_firefox_thread", "firefox", "Firefox opened", "Firefox"};
constexpr Launcher k_calendar{"open_calendar_thread", "calendar", "Calendar opened", "Calendar"};
constexpr Launcher k_photoshop{"open_photoshop_thread", "photoshop", "Adobe Photoshop opened",
                               "Adobe Photoshop"};

// Removed in this order, also inside words.
constexpr std::array k_note_fillers = {"write a note"sv, "make a note"sv, "note that I"sv,
                                       "note to self"sv, "write notes"sv, "write note"sv,
                                       "make note"sv,    "that"sv,        "notes"sv,
                                       "note"sv,         "Mavu"sv};

// The handler keeps the bare pointer, so name has to be a string literal or something else that
// outlives the rules.
Handler search(const char* name) {
    return [name](Turn& t) { tasks::open_app_through_search(t.io(), name); };
}

// Both captures are references: launcher must be one of the constants above, never a temporary.
// Because found is read when the handler runs, paths recorded after the rules were built are still
// used.
Handler worker(const Discovered& found, const Launcher& launcher) {
    return [&found, &launcher](Turn& t) { tasks::start_launcher(t.io(), found, launcher); };
}

Handler chord(std::initializer_list<std::string_view> keys, const char* reply) {
    // Copied because the braced list's array is gone by the time the handler runs; the views
    // themselves still point to literals.
    std::vector<std::string_view> held(keys);
    return [held, reply](Turn& t) {
        // A chord has two or three keys. hotkey takes a braced list, whose length is fixed when
        // compiling, so each length needs its own call; any length other than 2 is read as three
        // keys.
        if (held.size() == 2)
            t.io().keys.hotkey({held[0], held[1]});
        else
            t.io().keys.hotkey({held[0], held[1], held[2]});
        t.reply(reply);
    };
}

// Names the program itself, so it needs neither a discovered path nor the search box.
void open_calculator(Turn& t) {
    t.reply("Opening Calculator");
    // On Windows "calc.exe" hands over and ends at once; a calculator that stays until it is
    // closed must not hold the listening thread, so only its start is waited for.
    t.io().os.processes->run(platform::Via::Direct, "calc.exe", platform::Wait::Started);
}

// Opens the notes application through the Start menu and then types into whatever has the focus,
// so the steps must stay in this order: menu, name, enter, note text.
void take_note(Turn& t) {
    auto& keys = t.io().keys;
    keys.press("win");
    // Gives the menu time to open and take the focus before the name is typed; the second pause
    // lets the search find the application before enter picks the result.
    t.wait(0.5);
    t.io().speech.mavu_write("Sticky Notes");
    t.wait(0.5);
    keys.press("enter");
    t.reply("Sticky Notes opened");
    // A copy, so the fillers disappear from the note but the utterance stays whole for whatever
    // reads it later. "make a note that buy milk" loses "make a note", then "that", and "buy milk"
    // is typed.
    std::string text = t.said();
    remove_fillers(text, t.fillers(k_note_fillers));
    t.io().speech.mavu_write(text);
    t.reply("I wrote it");
}

}  // namespace

Run launcher_camera_to_chrome(const Discovered& found, Mode m) {
    const Handler settings = chord({"win", "i"}, "Settings are opened");
    const Handler task_manager = chord({"ctrl", "shift", "esc"}, "Task Manager opened");
    const Handler magnifier_on = chord({"win", "+"}, "Magnifier opened");
    const Handler magnifier_off = chord({"win", "esc"}, "Magnifier closed");
    return family_run(
        "launcher: camera settings to chrome", m,
        {
            in_both_modes(has("camera setting"), search("camera privacy settings"),
                          {"Mavu open camera settings", "open camera setting"}),
            in_both_modes(has("camera"), search("camera"), {"Mavu open the camera", "open camera"}),
            in_both_modes(has("calculator"), open_calculator,
                          {"Mavu open calculator", "open the calculator"}),
            in_both_modes(has_any({"file manager", "Files Explorer", "files explorer",
                                   "File Explorer", "file explorer"}),
                          chord({"win", "e"}, "File Explorer opened"),
                          {"Mavu open File Explorer", "open file manager"}),
            each_phrase({"Setting", "setting"}, settings,
                        {"Mavu open settings", "open the settings"}),
            in_both_modes(has_any({"Volume Mixer", "volume mixer"}), search("Volume Mixer"),
                          {"Mavu open Volume Mixer", "open the volume mixer"}),
            each_phrase({"Task Manager", "task manager"}, task_manager,
                        {"Mavu open Task Manager", "open task manager"}),
            // The player's spoken name as the wake-word normalisation leaves it.
            in_both_modes(has_any({"VMavu player", "Vmavu player", "Vmavu", "VMavu"}),
                          worker(found, k_vlc), {"Mavu open VMavu player", "open Vmavu"}),
            in_both_modes(has("kdenlive"), worker(found, k_kdenlive),
                          {"Mavu open kdenlive", "start kdenlive"}),
            in_both_modes(has("Illustrator"), worker(found, k_illustrator),
                          {"Mavu open Illustrator", "start Illustrator"}),
            {with_wake_word(has_any({"VPN", "vpn"})),
             {has_any({"VPN", "vpn", "Vpn"})},
             search("vpn"),
             {"Mavu turn on VPN", "open Vpn"}},
            in_both_modes(has_any({"Excel", "excel"}), search("excel"),
                          {"Mavu open Excel", "open excel"}),
            in_both_modes(has_any({"Netflix", "netflix"}), search("netflix"),
                          {"Mavu open Netflix", "start netflix"}),
            each_phrase({"open Magnifier", "open magnifier"}, magnifier_on,
                        {"Mavu open magnifier", "open Magnifier"}),
            each_phrase({"close Magnifier", "close magnifier"}, magnifier_off,
                        {"Mavu close magnifier", "close Magnifier"}),
            in_both_modes(has_any({"Paint 3D", "paint 3D", "Paint 3d", "paint 3d"}),
                          search("paint 3d"), {"Mavu open Paint 3D", "open paint 3d"}),
            in_both_modes(has_any({"Paint", "paint"}), search("paint"),
                          {"Mavu open Paint", "open paint"}),
            {with_wake_word(has_any({"open zoom", "start zoom"})),
             {has_any({"open room", "open zoom", "start zoom"})},
             worker(found, k_zoom),
             {"Mavu open zoom", "start zoom"}},
            in_both_modes(has("QT designer"), worker(found, k_qt_designer),
                          {"Mavu open QT designer", "start QT designer"}),
            in_both_modes(has_any({"binance", "by Nance"}), worker(found, k_binance),
                          {"Mavu open binance", "open by Nance"}),
            in_both_modes(has("telegram"), worker(found, k_telegram),
                          {"Mavu open telegram", "start telegram"}),
            {with_wake_word(has("Viber")),
             {has_any({"Viber", "wiper"})},
             worker(found, k_viber),
             {"Mavu open Viber", "open wiper"}},
            in_both_modes(has("Chrome"), worker(found, k_chrome),
                          {"Mavu open Chrome", "start Chrome"}),
        });
}

Run notes_and_launcher_sublime_to_photoshop(const Discovered& found, Mode m) {
    return family_run(
        "notes, launcher: sublime text to photoshop", m,
        {
            {wake_and({"make", "note"}) || with_wake_word(has("note to self")) ||
                 with_wake_word(has("note that")),
             {has_any({"make a note", "make note", "note to self", "note that"})},
             take_note,
             {"Mavu make a note to buy milk", "note to self call the bank"}},
            {with_wake_word(has(" notes")) || with_wake_word(has(" note ")),
             {has_any({" notes", " note "})},
             search("Sticky Notes"),
             {"Mavu open my notes", "show notes"}},
            in_both_modes(has_any({"Sublime", "Sublime Text", "sublime text", "sublime"}),
                          worker(found, k_sublime), {"Mavu open Sublime Text", "open sublime"}),
            in_both_modes(has("Skype"), worker(found, k_skype), {"Mavu open Skype", "start Skype"}),
            in_both_modes(has("torrent web"),
                          [&found](Turn& t) {
                              tasks::start_launcher(
                                  t.io(), found, k_torrent_web,
                                  t.wake() ? "uTorrent web opened" : "uTorrent Web opened");
                          },
                          {"Mavu open torrent web", "start torrent web"}),
            {with_wake_word(has("Torrent")),
             {has_any({"Torrent", "torrent"})},
             worker(found, k_torrent),
             {"Mavu open Torrent", "open torrent"}},
            in_both_modes(has("TeamViewer"), worker(found, k_teamviewer),
                          {"Mavu open TeamViewer", "start TeamViewer"}),
            in_both_modes(has("OBS studio"), worker(found, k_obs),
                          {"Mavu open OBS studio", "start OBS studio"}),
            in_both_modes(has_any({"Microsoft Edge", "Microsoft age", " Edge", " edge"}),
                          worker(found, k_edge),
                          {"Mavu open Microsoft Edge", "open Microsoft age"}),
            in_both_modes(has_any({"tor browser", "Tor Browser"}), worker(found, k_tor),
                          {"Mavu open Tor Browser", "open tor browser"}),
            in_both_modes(has_any({"Firefox for developer", "Firefox developer edition"}),
                          worker(found, k_firefox_dev),
                          {"Mavu open Firefox developer edition", "open Firefox for developer"}),
            in_both_modes(has("Firefox"), worker(found, k_firefox),
                          {"Mavu open Firefox", "start Firefox"}),
            in_both_modes(has("calendar"), worker(found, k_calendar),
                          {"Mavu open calendar", "show my calendar"}),
            in_both_modes(has("Photoshop"), worker(found, k_photoshop),
                          {"Mavu open Photoshop", "start Photoshop"}),
        });
}

}  // namespace mavu::commands
