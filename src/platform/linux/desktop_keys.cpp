/*
 * Translates Windows shell chords, and program names typed into the run dialog, into what the
 * running desktop offers, and sends them on to the wrapped input. Single keys and chords both go
 * through deliver, which looks them up in the table and then presses the desktop's keys, runs its
 * command or falls back to the original keys. deliver also records whether it has just mapped the
 * run dialog chord, and type uses up that record. The mutex guards this flag and the set of noted
 * names, and is not held while keys are sent or commands run.
 */
#include "platform/linux/desktop_keys.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "platform/linux/spawn_posix.h"

namespace mavu::linux_backend {
namespace {

using Keys = std::vector<std::string>;

// The desktops' default bindings: GNOME's mutter and gnome-shell, KDE Plasma's KWin and
// KRunner, Xfce's xfwm4 and its keyboard settings. An empty entry means the desktop has no
// counterpart out of the box.
struct Counterpart {
    // Each table entry fills at most one of the two; map_chord would prefer argv if both were set.
    Keys keys;
    Keys argv;
};
struct Row {
    Keys windows;
    // More than a label: note_once uses it to log a chord once, and deliver recognises the run
    // dialog by this exact text.
    const char* what;
    Counterpart gnome, kde, xfce;
};

const std::array<Row, 10>& rows() {
    // Built on the first call; the language makes that initialisation safe when several threads
    // arrive together.
    static const std::array<Row, 10> table = {{
        {{"win", "d"},
         "show desktop",
         {{"win", "d"}, {}},
         {{"ctrl", "f12"}, {}},
         {{"ctrl", "alt", "d"}, {}}},
        {{"win", "e"},
         "file manager",
         {{}, {"nautilus", "--new-window"}},
         {{}, {"dolphin"}},
         {{}, {"thunar"}}},
        {{"win", "l"},
         "lock screen",
         {{"win", "l"}, {}},
         {{}, {"loginctl", "lock-session"}},
         {{}, {"xflock4"}}},
        {{"win", "r"}, "run dialog", {{"alt", "f2"}, {}}, {{"alt", "f2"}, {}}, {{"alt", "f2"}, {}}},
        // The Windows key copies the screen to the clipboard: so do these.
        {{"printscreen"},
         "screenshot",
         {{}, {"gnome-screenshot", "--clipboard"}},
         {{}, {"spectacle", "-b", "-f", "-c"}},
         {{}, {"xfce4-screenshooter", "--fullscreen", "--clipboard"}}},
        {{"win", "tab"}, "task view", {{"win"}, {}}, {{"win", "w"}, {}}, {}},
        {{"win", "ctrl", "left"},
         "virtual desktop on the left",
         {{"ctrl", "alt", "left"}, {}},
         {{"win", "ctrl", "left"}, {}},
         {{"ctrl", "alt", "left"}, {}}},
        {{"win", "ctrl", "right"},
         "virtual desktop on the right",
         {{"ctrl", "alt", "right"}, {}},
         {{"win", "ctrl", "right"}, {}},
         {{"ctrl", "alt", "right"}, {}}},
        {{"win", "ctrl", "d"}, "new virtual desktop", {}, {}, {{"alt", "insert"}, {}}},
        {{"win", "ctrl", "f4"}, "close virtual desktop", {}, {}, {{"alt", "delete"}, {}}},
    }};
    return table;
}

// Windows programs started from the run dialog and what serves each on the desktops.
struct ProgramRow {
    const char* windows;
    const char* what;
    const char *gnome, *kde, *xfce, *other;
};
constexpr std::array<ProgramRow, 1> k_run_dialog_programs = {{
    {"cmd", "the command prompt", "gnome-terminal", "konsole", "xfce4-terminal",
     "x-terminal-emulator"},
}};

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        // Only ASCII letters change, so the result does not depend on the locale.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return out;
}

void spawn_and_collect(const std::vector<std::string>& argv, platform::Logger* log) {
    // A missing program has to surface as an exception here, because deliver catches it and sends
    // the original keys instead.
    if (!find_program(argv.at(0)))
        throw std::runtime_error("the program " + argv[0] + " is not installed");
    collect_in_background(spawn(argv), argv[0], log);
}

}  // namespace

Desktop desktop_from(std::string_view xdg) {
    std::size_t start = 0;
    // For "ubuntu:GNOME" the first round reads "ubuntu" and moves start to 7, and the second reads
    // "gnome" and returns. After a trailing colon start equals the size, which gives one last
    // empty name that matches nothing.
    while (start <= xdg.size()) {
        const auto colon = xdg.find(':', start);
        const auto name =
            lower(xdg.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (name == "gnome" || name == "gnome-classic" || name == "gnome-flashback")
            return Desktop::Gnome;
        if (name == "kde") return Desktop::Kde;
        if (name == "xfce") return Desktop::Xfce;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return Desktop::Other;
}

const char* desktop_name(Desktop desktop) {
    switch (desktop) {
        case Desktop::Gnome:
            return "GNOME";
        case Desktop::Kde:
            return "KDE Plasma";
        case Desktop::Xfce:
            return "Xfce";
        case Desktop::Other:
            break;
    }
    return "an unknown desktop";
}

std::string map_run_dialog_program(Desktop desktop, const std::string& typed) {
    for (const auto& row : k_run_dialog_programs) {
        // The match is exact: "cmd.exe" or "CMD" is not translated.
        if (typed != row.windows) continue;
        switch (desktop) {
            case Desktop::Gnome:
                return row.gnome;
            case Desktop::Kde:
                return row.kde;
            case Desktop::Xfce:
                return row.xfce;
            case Desktop::Other:
                return row.other;
        }
    }
    return {};
}

ChordAction map_chord(Desktop desktop, const std::vector<std::string>& keys) {
    for (const auto& row : rows()) {
        // Order and case count as well: {"d", "win"} does not match the row {"win", "d"}.
        if (row.windows != keys) continue;
        const Counterpart* c = nullptr;
        switch (desktop) {
            case Desktop::Gnome:
                c = &row.gnome;
                break;
            case Desktop::Kde:
                c = &row.kde;
                break;
            case Desktop::Xfce:
                c = &row.xfce;
                break;
            case Desktop::Other:
                break;
        }
        if (c && !c->argv.empty()) return {ChordAction::Command, {}, c->argv, row.what};
        if (c && !c->keys.empty()) return {ChordAction::Chord, c->keys, {}, row.what};
        // Reached when the desktop's entry is empty, and for Desktop::Other, where c stays null.
        // Unlike the Unchanged result below, this one carries a name, so deliver can log it.
        return {ChordAction::Unmapped, {}, {}, row.what};
    }
    return {};
}

DesktopInput::DesktopInput(std::unique_ptr<platform::Input> keys, Desktop desktop,
                           platform::Logger* log, CommandRunner run)
    : m_keys(std::move(keys)), m_desktop(desktop), m_log(log), m_run(std::move(run)) {
    if (!m_run)
        m_run = [log](const std::vector<std::string>& argv) { spawn_and_collect(argv, log); };
}

void DesktopInput::press(const std::string& key) {
    deliver({key});
}

void DesktopInput::hotkey(const std::vector<std::string>& keys) {
    deliver(keys);
}

void DesktopInput::type(const std::string& text) {
    bool after_run_dialog = false;
    {
        std::lock_guard lock(m_mutex);
        // Reading and clearing in one step under the lock means that only one text is treated as
        // run dialog input, even if two threads type at once.
        after_run_dialog = std::exchange(m_run_dialog_open, false);
    }
    if (after_run_dialog) {
        const auto program = map_run_dialog_program(m_desktop, text);
        // On KDE Plasma "cmd" is typed as "konsole" if that program is found; otherwise "cmd"
        // itself is typed and the loop below notes it. Ordinary text matches no row and is typed
        // without a note.
        if (!program.empty() && find_program(program)) {
            m_keys->type(program);
            return;
        }
        for (const auto& row : k_run_dialog_programs)
            if (text == row.windows)
                note_once(text, std::string(row.what) + " has no counterpart installed" +
                                    (program.empty() ? "" : " (" + program + ")"));
    }
    m_keys->type(text);
}

void DesktopInput::deliver(const std::vector<std::string>& keys) {
    const auto action = map_chord(m_desktop, keys);
    {
        std::lock_guard lock(m_mutex);
        // Rewritten on every key or chord, so one pressed between the run dialog and the text
        // cancels the translation. It is set before the keys go out.
        m_run_dialog_open = action.kind == ChordAction::Chord && action.what == "run dialog";
    }
    switch (action.kind) {
        case ChordAction::Chord:
            m_keys->hotkey(action.keys);
            return;
        case ChordAction::Command:
            try {
                m_run(action.argv);
                return;
            } catch (const std::exception& e) {
                // A command that fails to start is not fatal: the break below leads to sending the
                // original keys. Exceptions from the wrapped input are not caught here.
                note_once(action.what, e.what());
            }
            break;
        case ChordAction::Unmapped:
            note_once(action.what, std::string(desktop_name(m_desktop)) + " has no counterpart");
            break;
        case ChordAction::Unchanged:
            break;
    }
    // Reached when nothing was mapped or the command failed. A single key goes out through press
    // even if it came in through hotkey.
    if (keys.size() == 1)
        m_keys->press(keys[0]);
    else
        m_keys->hotkey(keys);
}

void DesktopInput::note_once(const std::string& what, const std::string& why) {
    std::lock_guard lock(m_mutex);
    // Only the name decides whether something was noted before, so a later failure of the same
    // chord for another reason stays silent. The lock is still held during the warning, so the
    // logger must not send keys or text through this object.
    if (!m_noted.insert(what).second || !m_log) return;
    m_log->warning("keys: " + what + " (a Windows shortcut or program) is sent as it is: " + why);
}

}  // namespace mavu::linux_backend
