#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace mavu {

namespace shell {
class Gui;
}

struct SimulateOptions {
    /// The log file; "mavu_logs.log" in the working directory when unset.
    std::optional<std::string> log_path;
    /// The real toolkit that shows what the simulation does (`--gui`); null for the trace alone.
    /// With it the run goes on after the script, driven by the real tray and window, until the
    /// tray's quit entry ends it.
    shell::Gui* mirror = nullptr;
};

/// Runs the assistant, start-up first, on the simulated platform from a script and writes the
/// trace to out. Returns 0 when the script ran to its end (or the exit procedure ended the run),
/// 2 (with "mavu: NAME:LINE: what is wrong" on err) for a malformed or unreadable script.
int simulate(std::istream& script, const std::string& script_name, std::ostream& out,
             std::ostream& err, const SimulateOptions& options = {});

}  // namespace mavu
