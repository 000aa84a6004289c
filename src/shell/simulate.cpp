#include "shell/simulate.h"

#include <filesystem>

#include "base/printable.h"
#include "platform/sim/sim_platform.h"
#include "shell/assistant.h"
#include "shell/desktop_shell.h"
#include "shell/sim_shell.h"

namespace mavu {

int simulate(std::istream& script_in, const std::string& script_name, std::ostream& out,
             std::ostream& err, const SimulateOptions& options) {
    sim::Script script;
    try {
        script = sim::parse_script(script_in);
    } catch (const sim::ScriptError& e) {
        // The script's own text may hold control characters: the terminal does not get them.
        err << "mavu: " << printable(script_name + ":" + e.what()) << "\n";
        return 2;
    }
    sim::SimPlatform sim(std::move(script), out);
    shell::SimConsole console(sim.trace());
    std::error_code ec;
    shell::SimFolder folder(sim.start().missing, std::filesystem::current_path(ec).string());
    shell::LogFile log(options.log_path.value_or(shell::k_log_file_name), sim.services().log);
    shell::SimGui gui(sim, options.mirror);
    shell::DesktopShell desktop(
        {sim.services(), &console, &folder, &log, nullptr, &gui, Settings{}});

    sim.state_line = [&desktop] {
        auto* assistant = desktop.assistant();
        return assistant ? assistant->state_fields() : std::vector<std::string>{};
    };
    sim.on_tray = [&gui](const std::string& entry) { gui.pick(entry); };
    sim.on_close_window = [&desktop] { desktop.close_window(); };
    sim.on_window_search = [&desktop](bool show) { return desktop.own_windows(show); };
    desktop.run();
    sim.trace().line("end");
    return 0;
}

}  // namespace mavu
