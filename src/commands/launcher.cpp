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
constexpr Launcher k_binance{"open_binance_thread", "binance", "Opening Binance", "Binance", true};
constexpr Launcher k_telegram{"open_telegram_thread", "telegram", "Telegram opened", "Telegram"};
constexpr Launcher k_viber{"open_viber_thread", "viber", "Viber opened", "Viber"};
constexpr Launcher k_chrome{"open_chrome_thread", "chrome", "Google Chrome opened", "Chrome"};
constexpr Launcher k_sublime{"open_sublime_thread", "sublime", "Opening Sublime Text",
                             "Sublime Text", true};
constexpr Launcher k_skype{"open_skype_thread", "skype", "Skype opened", "Skype"};
constexpr Launcher k_torrent_web{"open_torrent_web_thread", "torrent_web", "uTorrent Web opened",
                                 "uTorrent Web"};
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

// Any of the phrases: in wake mode also the wake word.
Pred any_of(Mode m, std::initializer_list<const char*> phrases) {
    std::optional<Pred> any;
    for (const char* p : phrases) any = any ? std::move(*any) || has(p) : has(p);
    return m == Mode::Wake ? has("Mavu") && std::move(*any) : std::move(*any);
}

Handler search(const char* name) {
    return [name](Turn& t) { tasks::open_app_through_search(t.io(), name); };
}

Handler worker(const Discovered& found, const Launcher& launcher) {
    return [&found, &launcher](Turn& t) { tasks::start_launcher(t.io(), found, launcher); };
}

Handler chord(std::initializer_list<std::string_view> keys, const char* reply) {
    std::vector<std::string_view> held(keys);
    return [held, reply](Turn& t) {
        if (held.size() == 2)
            t.io().keys.hotkey({held[0], held[1]});
        else
            t.io().keys.hotkey({held[0], held[1], held[2]});
        t.reply(reply);
    };
}

void open_calculator(Turn& t) {
    t.reply("Opening Calculator");
    // On Windows "calc.exe" hands over and ends at once; a calculator that stays until it is
    // closed must not hold the listening thread, so only its start is waited for.
    t.io().os.processes->run(platform::Via::Direct, "calc.exe", platform::Wait::Started);
}

void take_note(Turn& t) {
    auto& keys = t.io().keys;
    keys.press("win");
    t.wait(0.5);
    t.io().speech.mavu_write("Sticky Notes");
    t.wait(0.5);
    keys.press("enter");
    t.reply("Sticky Notes opened");
    std::string text = t.said();
    const auto fillers = std::span(k_note_fillers);
    remove_fillers(text, t.wake() ? fillers : fillers.first(fillers.size() - 1));
    t.io().speech.mavu_write(text);
    t.reply("I wrote it");
}

}  // namespace

Run launcher_first(const Discovered& found, Mode m) {
    const bool wake = m == Mode::Wake;
    Run run;
    const auto add = [&](Pred p, Handler h) { run.push_back(rule(std::move(p), std::move(h))); };
    add(any_of(m, {"camera setting"}), search("camera privacy settings"));
    add(any_of(m, {"camera"}), search("camera"));
    add(any_of(m, {"calculator"}), open_calculator);
    add(any_of(m, {"file manager", "Files Explorer", "files explorer", "File Explorer",
                   "file explorer"}),
        chord({"win", "e"}, "File Explorer opened"));
    const Handler settings = chord({"win", "i"}, "Settings are opened");
    if (wake) {
        add(any_of(m, {"Setting", "setting"}), settings);
    } else {
        add(has("Setting"), settings);
        add(has("setting"), settings);
    }
    add(any_of(m, {"Volume Mixer", "volume mixer"}), search("Volume Mixer"));
    const Handler task_manager = chord({"ctrl", "shift", "esc"}, "Task Manager opened");
    if (wake) {
        add(any_of(m, {"Task Manager", "task manager"}), task_manager);
    } else {
        add(has("Task Manager"), task_manager);
        add(has("task manager"), task_manager);
    }
    // The player's spoken name as the wake-word normalisation leaves it.
    add(any_of(m, {"VMavu player", "Vmavu player", "Vmavu", "VMavu"}), worker(found, k_vlc));
    add(any_of(m, {"kdenlive"}), worker(found, k_kdenlive));
    add(any_of(m, {"Illustrator"}), worker(found, k_illustrator));
    add(wake ? any_of(m, {"VPN", "vpn"}) : any_of(m, {"VPN", "vpn", "Vpn"}), search("vpn"));
    add(any_of(m, {"Excel", "excel"}), search("excel"));
    add(any_of(m, {"Netflix", "netflix"}), search("netflix"));
    const Handler magnifier_on = chord({"win", "+"}, "Magnifier opened");
    const Handler magnifier_off = chord({"win", "esc"}, "Magnifier closed");
    if (wake) {
        add(any_of(m, {"open Magnifier", "open magnifier"}), magnifier_on);
        add(any_of(m, {"close Magnifier", "close magnifier"}), magnifier_off);
    } else {
        add(has("open Magnifier"), magnifier_on);
        add(has("open magnifier"), magnifier_on);
        add(has("close Magnifier"), magnifier_off);
        add(has("close magnifier"), magnifier_off);
    }
    add(any_of(m, {"Paint 3D", "paint 3D", "Paint 3d", "paint 3d"}), search("paint 3d"));
    add(any_of(m, {"Paint", "paint"}), search("paint"));
    add(wake ? any_of(m, {"open zoom", "start zoom"})
             : any_of(m, {"open room", "open zoom", "start zoom"}),
        worker(found, k_zoom));
    add(any_of(m, {"QT designer"}), worker(found, k_qt_designer));
    add(any_of(m, {"binance", "by Nance"}), worker(found, k_binance));
    add(any_of(m, {"telegram"}), worker(found, k_telegram));
    add(wake ? any_of(m, {"Viber"}) : any_of(m, {"Viber", "wiper"}), worker(found, k_viber));
    add(any_of(m, {"Chrome"}), worker(found, k_chrome));
    return run;
}

Run notes_and_launcher_second(const Discovered& found, Mode m) {
    const bool wake = m == Mode::Wake;
    Run run;
    const auto add = [&](Pred p, Handler h) { run.push_back(rule(std::move(p), std::move(h))); };
    add(wake ? (has("Mavu") && has("make") && has("note")) || any_of(m, {"note to self"}) ||
                   any_of(m, {"note that"})
             : any_of(m, {"make a note", "make note", "note to self", "note that"}),
        take_note);
    add(wake ? any_of(m, {" notes"}) || any_of(m, {" note "}) : any_of(m, {" notes", " note "}),
        search("Sticky Notes"));
    add(any_of(m, {"Sublime", "Sublime Text", "sublime text", "sublime"}),
        worker(found, k_sublime));
    add(any_of(m, {"Skype"}), worker(found, k_skype));
    add(any_of(m, {"torrent web"}), [&found, wake](Turn& t) {
        tasks::start_launcher(t.io(), found, k_torrent_web,
                              wake ? "uTorrent web opened" : "uTorrent Web opened");
    });
    add(wake ? any_of(m, {"Torrent"}) : any_of(m, {"Torrent", "torrent"}),
        worker(found, k_torrent));
    add(any_of(m, {"TeamViewer"}), worker(found, k_teamviewer));
    add(any_of(m, {"OBS studio"}), worker(found, k_obs));
    add(any_of(m, {"Microsoft Edge", "Microsoft age", " Edge", " edge"}), worker(found, k_edge));
    add(any_of(m, {"tor browser", "Tor Browser"}), worker(found, k_tor));
    add(any_of(m, {"Firefox for developer", "Firefox developer edition"}),
        worker(found, k_firefox_dev));
    add(any_of(m, {"Firefox"}), worker(found, k_firefox));
    add(any_of(m, {"calendar"}), worker(found, k_calendar));
    add(any_of(m, {"Photoshop"}), worker(found, k_photoshop));
    return run;
}

}  // namespace mavu::commands
