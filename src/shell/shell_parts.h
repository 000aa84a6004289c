#pragma once
// The parts of the desktop that start-up and the tray work with besides the platform: the
// console, the working directory, and the GUI toolkit with its splash screen, main window and
// tray icon. The simulation provides traced fakes of them, the desktop provides Qt.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/resources.h"
#include "core/settings.h"
#include "platform/status_display.h"

namespace mavu::shell {

/// The main window's first texts, set when it is built.
inline constexpr const char* k_first_output = "Wait a minute, I haven't said anything yet?";
inline constexpr const char* k_think_text = "I think you said:";
inline constexpr const char* k_first_said = "Oh, you haven't said anything yet, try to!";
inline constexpr const char* k_microphone_tooltip =
    "I am listening to you when microphone is visible";
/// The microphone indicator's opacity from building until the first listen.
inline constexpr double k_first_microphone_opacity = 0.1;

/// The program's console window. Main thread and tray tasks.
class Console {
  public:
    virtual ~Console() = default;
    /// Prints the text and a line break.
    virtual void print(const std::string& text) = 0;
};

/// The folder the program was started in, where its pictures are looked for.
class WorkingDirectory {
  public:
    virtual ~WorkingDirectory() = default;
    /// The names of its entries. Throws std::runtime_error with the system's text when the
    /// folder cannot be listed.
    virtual std::vector<std::string> entries() = 0;
    /// The path by which a found entry is opened.
    virtual std::string path_of(const std::string& name) = 0;
};

/// The splash screen shown while the program loads. Main thread only.
class Splash {
  public:
    virtual ~Splash() = default;
    virtual void message(const std::string& text) = 0;
    /// Closes the splash screen once the main window is shown.
    virtual void finish() = 0;
};

/// The main window.
class MainWindow {
  public:
    virtual ~MainWindow() = default;
    /// What the window shows; any thread may use it (see platform::StatusDisplay).
    virtual platform::StatusDisplay& display() = 0;
    /// Builds the widgets and sets the first texts; the last step calls start_listening. Main
    /// thread. Throws what fails while building; what was built until then stays.
    virtual void build(const Resources& pictures, std::function<void()> start_listening) = 0;
    /// Shows or hides the window. Any thread; applied on the GUI thread in the order asked.
    virtual void show() = 0;
    virtual void hide() = 0;
    /// Called on the GUI thread after the user closed (and so hid) the window.
    virtual void set_closed_handler(std::function<void()> closed) = 0;
    /// The voice training's progress bar and Cancel button under the Output panel: shown with
    /// the share done (0 to 1), hidden with nothing. Any thread, like show().
    virtual void show_training(std::optional<double> share) = 0;
    /// Called on the GUI thread when the user presses Cancel.
    virtual void set_cancel_handler(std::function<void()> cancel) = 0;
};

/// The notification-area icon's menu.
struct TrayMenu {
    std::optional<std::string> icon;  ///< icon file; absent: the toolkit's fallback icon
    std::string tooltip;
    std::vector<std::string> entries;  ///< in menu order
    /// Called with the entry's text when the user picks it, on the GUI thread.
    std::function<void(const std::string& entry)> pick;
};

/// The GUI toolkit. Main thread only, except where a function says otherwise.
class Gui {
  public:
    virtual ~Gui() = default;
    /// Creates the application object; everything below needs it.
    virtual void create_application() = 0;
    /// Shows the splash screen with the picture (none when absent), the style sheet and a first
    /// message.
    virtual std::unique_ptr<Splash> show_splash(const std::optional<std::string>& picture,
                                                const std::string& style,
                                                const std::string& message) = 0;
    /// Puts the icon with its menu into the notification area. Returns false when the desktop
    /// has none: the main window, made after, then carries the same menu of its own.
    virtual bool start_tray(TrayMenu menu) = 0;
    virtual void set_window_icon(const std::string& path) = 0;
    virtual void set_quit_on_last_window_closed(bool quit) = 0;
    /// Creates the (unbuilt) main window; it lives until the process ends.
    virtual MainWindow& create_main_window() = 0;
    /// Runs the event loop; returns its result once quit() is called.
    virtual int run() = 0;
    /// Makes run() return 0. Any thread.
    virtual void quit() = 0;
    /// The exit procedure's closing of the program's own windows, after they were shown again.
    /// True where the toolkit has closed them itself. False where that is left to two Alt+F4
    /// chords to the foreground window, which on Windows is one of the windows just shown (the
    /// main window, then the console window, whose closing ends the process); where a chord
    /// could reach another program's window, the toolkit closes its own instead. Any thread.
    virtual bool close_own_windows() = 0;
    /// Ends the process, as closing its console window does. Any thread; does not return where
    /// the process can be ended.
    virtual void end_process() = 0;
};

}  // namespace mavu::shell
