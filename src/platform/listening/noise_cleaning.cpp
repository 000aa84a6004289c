/*
 * Turns a comma-separated list into settings, starting with everything off and letting each known
 * part switch on its own.
 */
#include "platform/listening/noise_cleaning.h"

#include <sstream>
#include <stdexcept>

namespace mavu::platform::listening {

NoiseCleaning NoiseCleaning::parse(const std::string& text) {
    NoiseCleaning out;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        if (part == "none" || part.empty()) continue;
        if (part == "hp") {
            out.high_pass = true;
        } else if (part == "agc") {
            out.gain = true;
        } else if (part.size() == 3 && part.starts_with("ns") && part[2] >= '1' && part[2] <= '4') {
            // The digit itself is the level, so "ns3" gives 3; a later ns part replaces an earlier
            // one.
            out.suppression = part[2] - '0';
        } else {
            throw std::invalid_argument("no such noise cleaning: " + part);
        }
    }
    return out;
}

}  // namespace mavu::platform::listening
