#pragma once
// The Windows shell chords that have a counterpart on Linux desktops (show desktop, file
// manager, lock screen, run dialog, screenshot, task view, virtual desktops), mapped to the
// running desktop's own chord or command. Every other chord is delivered as it is.

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/logger.h"

namespace mavu::linux_backend {

enum class Desktop { Gnome, Kde, Xfce, Other };

/// The desktop named by XDG_CURRENT_DESKTOP: a colon-separated list, the first known name wins,
/// case ignored ("ubuntu:GNOME" is GNOME, "KDE" is KDE Plasma, "XFCE" is Xfce).
Desktop desktop_from(std::string_view xdg_current_desktop);
/// The name in log lines ("GNOME", "KDE Plasma", "Xfce", "an unknown desktop").
const char* desktop_name(Desktop desktop);

/// What one chord becomes on a desktop.
struct ChordAction {
    enum Kind {
        Unchanged,  ///< not a Windows shell chord: delivered as it is
        Chord,      ///< delivered as keys
        Command,    ///< argv run (no shell), keys not pressed
        Unmapped,   ///< a Windows shell chord this desktop has no counterpart for: delivered as it
                    ///< is
    } kind = Unchanged;
    std::vector<std::string> keys;  ///< Chord: the keys to press (the backend's key names)
    std::vector<std::string> argv;  ///< Command
    std::string what;               ///< Chord, Command, Unmapped: what the Windows chord does
};

/// The mapping of one chord (the program's key names, lower case, in pressing order; one key
/// alone for a single press) on the desktop.
ChordAction map_chord(Desktop desktop, const std::vector<std::string>& keys);

/// The program to type into the desktop's run dialog for a Windows program typed into the
/// Windows run dialog ("cmd" is the desktop's terminal); empty when there is none to map, or
/// when the text is not a Windows program name.
std::string map_run_dialog_program(Desktop desktop, const std::string& typed);

/// Starts argv without a shell; throws std::runtime_error when the program cannot be started.
using CommandRunner = std::function<void(const std::vector<std::string>&)>;

/// Input that maps the Windows shell chords for the desktop and passes everything else to the
/// real input. A chord that cannot be mapped (no counterpart, or its program is missing) is
/// delivered unchanged and logged once. Text typed right after the run dialog chord that names a
/// Windows program becomes the desktop's counterpart, or is typed as it is and logged once.
/// Safe from several threads.
class DesktopInput final : public platform::Input {
  public:
    /// run: how commands start; empty means spawn with PATH search, collected in the background.
    DesktopInput(std::unique_ptr<platform::Input> keys, Desktop desktop, platform::Logger* log,
                 CommandRunner run = {});

    void press(const std::string& key) override;
    void hotkey(const std::vector<std::string>& keys) override;
    void type(const std::string& text) override;
    void scroll(int notches) override { m_keys->scroll(notches); }
    void move(int dx, int dy, double seconds) override { m_keys->move(dx, dy, seconds); }

  private:
    void deliver(const std::vector<std::string>& keys);
    void note_once(const std::string& what, const std::string& why);

    std::unique_ptr<platform::Input> m_keys;
    Desktop m_desktop;
    platform::Logger* m_log;
    CommandRunner m_run;
    std::mutex m_mutex;
    std::set<std::string> m_noted;
    bool m_run_dialog_open = false;  // the last input was the mapped run dialog chord
};

}  // namespace mavu::linux_backend
