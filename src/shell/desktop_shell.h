#pragma once
// The desktop shell: start-up in its order, the tray menu's actions and the way the program
// ends. It works over the platform and the shell parts alone, so the same start-up runs in the
// simulation (traced fakes) and on the desktop (Qt).

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/settings.h"
#include "platform/platform.h"
#include "shell/log_file.h"
#include "shell/recogniser_in_the_making.h"
#include "shell/shell_parts.h"
#include "shell/voice_training.h"

namespace mavu {
class Assistant;
class Services;
}  // namespace mavu

namespace mavu::shell {

inline constexpr const char* k_version = "23.0.1";
inline constexpr const char* k_spoken_version = "Twenty three .0.1";
inline constexpr const char* k_splash_style = "font-family: Comic Sans MS;\nfont-size: 20px;";
/// The tray menu's entries in menu order; the last is the tray's own quit entry.
inline constexpr std::array<const char*, 5> k_tray_entries = {"Open Mavu", "Info", "Help",
                                                              "Open Support", "Quit"};
/// The entry before Quit where the desktop can train the offline recogniser on a voice.
inline constexpr const char* k_train_voice_entry = "Train my voice…";

/// What the shell runs over. Every pointer is set and outlives the shell.
struct ShellParts {
    /// The backend's services. The shell's copy logs to `log` instead of the backend's logger
    /// and shows on the main window instead of the backend's display.
    platform::Platform os;
    Console* console = nullptr;
    WorkingDirectory* folder = nullptr;
    LogFile* log = nullptr;
    /// Lines of the services that started before the log file; written after its separator.
    HeldLog* held_log = nullptr;
    Gui* gui = nullptr;
    Settings settings;
    /// The terminal where phrases are typed, or null (the simulation, whose run ends with its
    /// script). When set, it shows every change of the window too, and the end of the typed
    /// phrases is reported in the window, on the terminal and in the log.
    platform::StatusDisplay* terminal = nullptr;
    /// Voice training from the tray, where the desktop has it; null: no such entry.
    VoiceTrainingParts* voice_training = nullptr;
    /// The recogniser still being made, whose first listen may wait: the window says so.
    RecogniserInTheMaking* recogniser_in_the_making = nullptr;
};

/// Said on the console and in the log at start on a desktop without a system tray.
inline constexpr const char* k_no_tray =
    "This desktop has no system tray: the window's Mavu menu has the tray's entries, and "
    "closing the window ends Mavu";

/// What the window says once the typed phrases have ended.
inline constexpr const char* k_phrases_ended =
    "The typed phrases have ended, I can't hear you any more";

class DesktopShell {
  public:
    explicit DesktopShell(ShellParts parts);
    ~DesktopShell();
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    /// Start-up, then the event loop. Main thread. Returns the event loop's result.
    int run();

    /// Runs the tray entry's action: "Open Mavu" at once, the others on a task of their own,
    /// since they speak, notify or wait. Unknown entries do nothing. Any thread.
    void pick(const std::string& entry);
    void open_mavu();
    void say_info();
    void say_help();
    void open_support();
    /// Shows the training prompts in the window one at a time, with the assistant's listening
    /// held, records them and trains the offline recogniser on them. Once at a time.
    void train_voice();
    /// The exit procedure. Ends the process, after the volumes that a reply under way has
    /// changed are put back (from then on no reply changes a volume); returns only where the
    /// process cannot end.
    void exit_mavu();

    /// The close button: the window hides, the program goes on; on a desktop without a tray it
    /// is Quit.
    void close_window();
    /// The window search's part above the platform: hides or shows the main window once it
    /// exists and returns how many windows that was (0 or 1).
    int own_windows(bool show);

    /// The assistant once start-up has made it; null before.
    Assistant* assistant() { return m_assistant.get(); }

    /// For the end of the process on an ending event (platform/ending_events.h): logs it and
    /// puts back the volumes that a reply under way has changed. Any thread; before start-up
    /// has made the assistant it only logs.
    void end_on_event(int event);

  private:
    std::optional<std::vector<std::string>> list_folder(std::string* error = nullptr);
    std::optional<std::string> find(const std::optional<std::vector<std::string>>& entries,
                                    const std::string& name);
    std::string with_address(const std::string& text) const;
    std::optional<std::string> look_for_loading_picture();
    Resources look_for_pictures(std::optional<std::string> loading);
    void attach_log();
    /// The exit procedure's two Alt+F4 chords to the foreground window.
    void close_by_chords();
    void start_tray(const Resources& pictures);
    void build_window(const Resources& pictures);
    void start_listening();
    void report_end_of_phrases();
    Services& services();

    platform::Platform m_os;
    Console& m_console;
    WorkingDirectory& m_folder;
    LogFile& m_log;
    HeldLog* m_held_log;
    Gui& m_gui;
    Settings m_settings;
    platform::StatusDisplay* m_terminal;
    std::unique_ptr<Assistant> m_assistant;
    /// The assistant for other threads (signals), set once it is made.
    std::atomic<Assistant*> m_made{nullptr};
    MainWindow* m_window = nullptr;
    bool m_tray_shown = true;
    std::unique_ptr<platform::StatusDisplay> m_window_and_terminal;
    VoiceTrainingParts* m_voice_training;
    RecogniserInTheMaking* m_recogniser_in_the_making;
    std::atomic<bool> m_training{false};
};

}  // namespace mavu::shell
