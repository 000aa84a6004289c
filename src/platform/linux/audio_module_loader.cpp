// The program's side of the audio module (audio_module.h): opened at the first call, kept open.

#include <stdexcept>
#include <string>

#include "platform/linux/audio_module.h"
#include "platform/linux/own_module.h"

namespace mavu::linux_backend {
namespace {

// The outcome of the single attempt to open the module, shared by both functions below: a null
// table means it failed, and problem is then the reason they report.
struct Opened {
    const AudioModule* table = nullptr;
    std::string problem;
};

const Opened& audio_module() {
    // Initialised once, even when threads race to the first call. A failure is kept as well, so
    // later calls report it again without another attempt.
    static const Opened opened = [] {
        Opened o;
        using Entry = const AudioModule* (*)();
        if (auto entry =
                reinterpret_cast<Entry>(own_module_entry(k_audio_module, k_audio_entry, o.problem)))
            o.table = entry();
        return o;
    }();
    return opened;
}

}  // namespace

AudioBackends open_audio_backends(platform::Logger& log) {
    const Opened& module = audio_module();
    if (module.table) return module.table->make_backends(log);
    log.warning("audio: the audio module cannot be opened (" + module.problem +
                "); speech, application volumes, master volume and sounds are unavailable");
    return {};
}

std::unique_ptr<platform::Microphone> open_microphone() {
    const Opened& module = audio_module();
    // Checked before the table is used; unlike open_audio_backends, which logs and carries on with
    // empty members, this ends in an exception.
    if (!module.table)
        throw std::runtime_error("the audio module cannot be opened: " + module.problem);
    return module.table->make_microphone();
}

}  // namespace mavu::linux_backend
