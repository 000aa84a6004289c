// Start-up, in the order the program has always loaded in: console line, splash screen,
// pictures, log file, shared services, console hidden, tray, main window, event loop.

#include <array>

#include "platform/current_exception.h"
#include "platform/ending_events.h"
#include "shell/assistant.h"
#include "shell/desktop_shell.h"
#include "shell/tee_display.h"

namespace mavu::shell {
namespace {

constexpr const char* k_loading_picture = "loading.png";

// The pictures whose absence is printed and logged, in the order of the warnings.
struct PictureWarning {
    std::optional<std::string> Resources::*picture;
    const char* text;
};

constexpr std::array<PictureWarning, 3> k_picture_warnings = {{
    {&Resources::icon,
     "You don't have Mavu icon, please download it from Support website for the programm to "
     "operate fully - "},
    {&Resources::logo,
     "You don't have Mavu Logo, please download it from Support website for the programm to "
     "operate fully - "},
    {&Resources::microphone,
     "You don't have Mavu microphone icon, please download it from Support website for the "
     "programm to operate fully - "},
}};

}  // namespace

DesktopShell::DesktopShell(ShellParts parts)
    : m_os(parts.os),
      m_console(*parts.console),
      m_folder(*parts.folder),
      m_log(*parts.log),
      m_held_log(parts.held_log),
      m_gui(*parts.gui),
      m_settings(std::move(parts.settings)),
      m_terminal(parts.terminal),
      m_voice_training(parts.voice_training),
      m_recogniser_in_the_making(parts.recogniser_in_the_making) {
    m_os.log = &m_log;
}

DesktopShell::~DesktopShell() = default;

Services& DesktopShell::services() {
    return m_assistant->services;
}

int DesktopShell::run() {
    m_console.print("Please wait, Mavu is loading...");
    const auto loading = look_for_loading_picture();
    m_gui.create_application();
    auto splash = m_gui.show_splash(loading, k_splash_style, "Loading modules...");
    // The program's components are built below, each where the order needs it.
    splash->message("Searching for icons");
    const Resources pictures = look_for_pictures(loading);
    attach_log();
    splash->message("Getting everything ready 😊");
    // The shared services (speech engine, audio session list, notifier), the battery latch, the
    // family state and both rule lists; the jokes and the wake word's names are constant tables.
    m_assistant = std::make_unique<Assistant>(m_os, pictures, m_settings);
    m_made = m_assistant.get();
    // The main window does not exist yet: this hides the console window alone.
    m_os.windows->hide(k_app_title);
    start_tray(pictures);
    if (pictures.icon) m_gui.set_window_icon(*pictures.icon);
    m_gui.set_quit_on_last_window_closed(false);
    build_window(pictures);
    m_window->show();
    splash->finish();
    // The splash picture is not needed again: its memory goes back before the long run.
    splash.reset();
    return m_gui.run();
}

std::optional<std::vector<std::string>> DesktopShell::list_folder(std::string* error) {
    try {
        return m_folder.entries();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<std::string> DesktopShell::find(
    const std::optional<std::vector<std::string>>& entries, const std::string& name) {
    if (!entries) return std::nullopt;
    for (const auto& entry : *entries)
        if (entry == name) return m_folder.path_of(name);
    return std::nullopt;
}

std::string DesktopShell::with_address(const std::string& text) const {
    return text + "\n" + m_settings.no_required_files_page();
}

std::optional<std::string> DesktopShell::look_for_loading_picture() {
    const auto entries = list_folder();
    if (!entries)
        m_console.print(
            with_address("You don't have Mavu loading screen, please download it from Support "
                         "website for the programm to operate fully - "));
    return find(entries, k_loading_picture);
}

Resources DesktopShell::look_for_pictures(std::optional<std::string> loading) {
    const auto entries = list_folder();
    if (!entries) {
        const auto text =
            with_address("You don't have all required files! Please download them from website - ");
        m_console.print(text);
        m_os.browser->open(m_settings.no_required_files_page());
        return Resources{std::move(loading), std::nullopt, std::nullopt, std::nullopt};
    }
    Resources found{std::move(loading), find(entries, "Mavu_logo.png"),
                    find(entries, "Mavu_logo.ico"), find(entries, "microphone.png")};
    for (const auto& warning : k_picture_warnings) {
        if (found.*warning.picture) continue;
        const auto text = with_address(warning.text);
        m_console.print(text);
        // The file is not attached yet, so this line is lost, as it always was.
        m_os.log->debug(text);
    }
    return found;
}

void DesktopShell::attach_log() {
    const bool attached = m_log.attach();
    if (attached) m_os.log->debug(k_log_separator);
    if (m_held_log) m_held_log->release_to(m_log);
    if (!attached)
        m_console.print(
            with_address("You don't have Mavu logs file, please download it from Support website "
                         "for the programm to operate fully - "));
    std::string error;
    if (!list_folder(&error)) {
        m_console.print(with_address(
            "You don't have all required files! (No logs file) Please download them from "
            "website - "));
        m_os.log->debug(error);
    }
}

void DesktopShell::start_tray(const Resources& pictures) {
    TrayMenu menu;
    menu.icon = pictures.icon;
    menu.tooltip = k_app_title;
    menu.entries.assign(k_tray_entries.begin(), k_tray_entries.end());
    if (m_voice_training) menu.entries.insert(menu.entries.end() - 1, k_train_voice_entry);
    menu.pick = [this](const std::string& entry) { pick(entry); };
    m_tray_shown = m_gui.start_tray(std::move(menu));
    if (!m_tray_shown) {
        m_console.print(k_no_tray);
        m_log.warning(k_no_tray);
    }
}

void DesktopShell::build_window(const Resources& pictures) {
    m_window = &m_gui.create_main_window();
    m_window->set_closed_handler([this] { close_window(); });
    m_os.display = &m_window->display();
    if (m_terminal) {
        m_window_and_terminal = std::make_unique<TeeDisplay>(m_window->display(), m_terminal);
        m_os.display = m_window_and_terminal.get();
    }
    if (m_recogniser_in_the_making) m_recogniser_in_the_making->show_waits_on(*m_os.display);
    try {
        m_window->build(pictures, [this] { start_listening(); });
    } catch (...) {
        // Start-up goes on with what was built; the log keeps what went wrong.
        m_os.log->error("Building the main window failed: " +
                        platform::describe_current_exception());
    }
}

void DesktopShell::start_listening() {
    if (!m_terminal) {
        m_assistant->start_listening();
        return;
    }
    // The program goes on with its window and tray after the typed phrases end; the window must
    // not go on asking to be spoken to.
    m_assistant->start_listening([this] { report_end_of_phrases(); });
}

void DesktopShell::report_end_of_phrases() {
    m_os.display->microphone(0);
    m_os.display->show(k_phrases_ended);
    m_os.log->warning(std::string(k_phrases_ended) + ": the standard input has ended; " +
                      (m_tray_shown ? "Quit in the tray" : "closing the window") +
                      " ends the program");
}

void DesktopShell::end_on_event(int event) {
    m_os.log->warning(std::string("Ending on signal ") + std::to_string(event) + " (" +
                      platform::ending_event_name(event) + ")");
    if (Assistant* assistant = m_made.load()) assistant->services.speech.put_back();
}

}  // namespace mavu::shell
