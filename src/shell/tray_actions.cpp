// The tray menu's actions and the exit procedure.

#include <array>
#include <atomic>
#include <memory>
#include <string_view>

#include "shell/assistant.h"
#include "shell/desktop_shell.h"

namespace mavu::shell {
namespace {

struct TrayAction {
    std::string_view entry;
    void (DesktopShell::*action)();
    /// The task it runs on; empty: it runs at once on the caller's thread.
    const char* task;
};

constexpr std::array<TrayAction, 6> k_tray_actions = {{
    {"Open Mavu", &DesktopShell::open_mavu, ""},
    {"Info", &DesktopShell::say_info, "say_info"},
    {"Help", &DesktopShell::say_help, "say_help"},
    {"Open Support", &DesktopShell::open_support, "open_support"},
    {k_train_voice_entry, &DesktopShell::train_voice, "train_voice"},
    {"Quit", &DesktopShell::exit_mavu, "exit_mavu"},
}};

constexpr const char* k_help_text =
    "Try saying: 'Hello Mavu', wait for the answer, and ask your question";
constexpr const char* k_close_please =
    "... \n... \n... \nPlease close this window\n... \n... \n...";

}  // namespace

void DesktopShell::pick(const std::string& entry) {
    for (const auto& row : k_tray_actions) {
        if (row.entry != entry) continue;
        const auto action = row.action;
        if (*row.task == '\0')
            (this->*action)();
        else
            services().clock().start_task(row.task, [this, action] { (this->*action)(); });
        return;
    }
}

void DesktopShell::open_mavu() {
    if (m_window) m_window->show();
}

void DesktopShell::say_info() {
    // The notification blocks, so the version is spoken once it is gone.
    services().notices.show_toast(std::string("Mavu version - ") + k_version, "\n", 5);
    services().speech.mavu_say(std::string("Mavu version - ") + k_spoken_version);
}

void DesktopShell::say_help() {
    services().notices.show_toast(k_app_title, k_help_text, 5);
    services().speech.mavu_say(k_help_text);
}

void DesktopShell::open_support() {
    services().speech.mavu_say("Opening Mavu support website...");
    m_os.browser->open(m_settings.support_page());
}

void DesktopShell::train_voice() {
    if (!m_voice_training || m_training.exchange(true)) return;
    auto& display = services().display();
    const auto show = [&](const std::string& line) {
        display.show(line);
        m_os.log->info("voice training: " + line);
    };
    open_mavu();
    m_voice_training->hold->hold(true);
    // The window's handler may be called after this training has ended, before its
    // replacement reaches the window: it holds what it touches.
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    try {
        const std::shared_ptr<platform::Microphone> microphone = m_voice_training->microphone();
        m_window->set_cancel_handler([cancelled, microphone] {
            *cancelled = true;
            microphone->interrupt();
        });
        TrainingControl control{[this](double share) { m_window->show_training(share); },
                                cancelled.get()};
        const auto dir = read_prompts_and_train(*microphone, platform::voice_training_prompts(),
                                                m_voice_training->train, show, control);
        show("Voice training done: I listen with your voice profile from now on (" + dir + ")");
    } catch (const TrainingCancelled&) {
        show("Voice training cancelled, nothing was changed");
    } catch (const std::exception& e) {
        show(std::string("Voice training stopped, nothing was changed: ") + e.what());
    }
    m_window->set_cancel_handler({});
    m_window->show_training(std::nullopt);
    m_voice_training->hold->hold(false);
    m_training = false;
}

void DesktopShell::exit_mavu() {
    auto& io = services();
    io.speech.mavu_say("Have a good time!");
    // Brings back the console window and the main window, so the chords below close them.
    m_os.windows->show(k_app_title);
    if (!m_gui.close_own_windows()) close_by_chords();
    // A worker may have begun a reply meanwhile (a timer, an alarm); the process ends in its
    // middle, so the volumes it has changed go back first.
    io.speech.put_back();
    // Closing the console window ends the process; this ends it where there is no console.
    m_gui.end_process();
    for (int seconds = 1; seconds <= 99; ++seconds) {
        m_console.print(k_close_please);
        io.clock().sleep(seconds);
    }
}

void DesktopShell::close_by_chords() {
    auto& io = services();
    try {
        io.clock().sleep(1.2);
        io.keys.hotkey({"Alt", "F4"});
        io.clock().sleep(0.3);
        io.keys.hotkey({"Alt", "F4"});
    } catch (const std::exception& e) {
        // Without synthetic keys the windows stay open; the program still has to end.
        io.log().debug(e.what());
    }
}

void DesktopShell::close_window() {
    // Without a tray nothing would bring a hidden window back: closing it is quitting.
    if (!m_tray_shown) return pick("Quit");
    if (m_window) m_window->hide();
}

int DesktopShell::own_windows(bool show) {
    if (!m_window) return 0;
    if (show)
        m_window->show();
    else
        m_window->hide();
    return 1;
}

}  // namespace mavu::shell
