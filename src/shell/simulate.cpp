#include "shell/simulate.h"

#include "platform/sim/sim_platform.h"
#include "shell/assistant.h"

namespace mavu {
namespace {

Resources sim_resources(const sim::StartSettings& start) {
    const auto found = [&](const char* name) -> std::optional<std::string> {
        if (start.missing.count(name)) return std::nullopt;
        return std::string(name);
    };
    return Resources{found("loading.png"), found("Mavu_logo.png"), found("Mavu_logo.ico"),
                     found("microphone.png")};
}

}  // namespace

int simulate(std::istream& script_in, const std::string& script_name, std::ostream& out,
             std::ostream& err) {
    sim::Script script;
    try {
        script = sim::parse_script(script_in);
    } catch (const sim::ScriptError& e) {
        err << "mavu: " << script_name << ":" << e.what() << "\n";
        return 2;
    }
    sim::SimPlatform sim(std::move(script), out);
    Assistant assistant(sim.services(), sim_resources(sim.start()));
    sim.state_line = [&assistant] { return assistant.state_fields(); };
    assistant.start_listening();
    sim.clock().run_until_finished("listening");
    sim.trace().line("end");
    return 0;
}

}  // namespace mavu
