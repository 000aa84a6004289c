// Fuzz target: the simulation's script parser on any text. A script is read or refused with a
// ScriptError; a crash, another exception, a hang or a sanitizer report is the failure.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        (void)mavu::sim::parse_script(in);
    } catch (const mavu::sim::ScriptError&) {
    }
    return 0;
}
