#pragma once
// The shell parts of the simulation: each traces what start-up, the tray and the window do, in
// the kinds of the simulation's trace. With a mirror (the real toolkit) every call is passed on
// to it too, so a person can watch the script drive the real window and tray.

#include <memory>
#include <set>
#include <string>

#include "platform/sim/sim_platform.h"
#include "shell/shell_parts.h"

namespace mavu::shell {

/// Console lines as `console` trace lines.
class SimConsole final : public Console {
  public:
    explicit SimConsole(sim::Trace& trace) : m_trace(trace) {}
    void print(const std::string& text) override;

  private:
    sim::Trace& m_trace;
};

/// A working directory that holds the four pictures except the missing ones. Found pictures
/// are named inside base (where a mirror toolkit loads them from).
class SimFolder final : public WorkingDirectory {
  public:
    SimFolder(std::set<std::string> missing, std::string base);
    std::vector<std::string> entries() override;
    std::string path_of(const std::string& name) override;

  private:
    std::set<std::string> m_missing;
    std::string m_base;
};

class SimMainWindow;

/// The toolkit of the simulation. Its event loop is the simulated clock's run: it ends with the
/// script, or when the exit procedure ends the process. With a mirror, the clock runs on real
/// time on a thread of its own while the mirror's event loop runs, and the mirror's tray picks
/// and close button reach the assistant as injected directives.
class SimGui final : public Gui {
  public:
    explicit SimGui(sim::SimPlatform& sim, Gui* mirror = nullptr);
    ~SimGui() override;

    void create_application() override;
    std::unique_ptr<Splash> show_splash(const std::optional<std::string>& picture,
                                        const std::string& style,
                                        const std::string& message) override;
    bool start_tray(TrayMenu menu) override;
    void set_window_icon(const std::string& path) override;
    void set_quit_on_last_window_closed(bool quit) override;
    MainWindow& create_main_window() override;
    int run() override;
    void quit() override;
    /// False: the simulation keeps the Windows vocabulary, the two chords.
    bool close_own_windows() override { return false; }
    void end_process() override;

    /// The `tray ENTRY` directive: the user picks the entry, if the menu has it.
    void pick(const std::string& entry);
    /// The tray menu as started; empty before.
    const TrayMenu& menu() const { return m_menu; }

  private:
    sim::SimPlatform& m_sim;
    Gui* m_mirror;
    TrayMenu m_menu;
    std::unique_ptr<SimMainWindow> m_window;
};

}  // namespace mavu::shell
