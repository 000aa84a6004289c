#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace mavu {

/// Runs the assistant on the simulated platform from a script and writes the trace to out.
/// Returns 0 when the script ran to its end, 2 (with "mavu: NAME:LINE: what is wrong" on err)
/// for a malformed or unreadable script.
int simulate(std::istream& script, const std::string& script_name, std::ostream& out,
             std::ostream& err);

}  // namespace mavu
