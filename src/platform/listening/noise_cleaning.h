#pragma once
// A phrase cleaned of steady noise before it is decoded: webrtc-audio-processing's high-pass
// filter, noise suppressor and digital gain control, each to be switched on where the
// recognition bench shows it helps.

#include <cstdint>
#include <string>
#include <vector>

namespace mavu::platform::listening {

struct NoiseCleaning {
    /// Takes out the hum and rumble below about 80 Hz.
    bool high_pass = false;
    /// 0: none; 1 to 4: webrtc's low, moderate, high and very high suppression.
    int suppression = 0;
    /// Brings quiet phrases up toward -3 dBFS (adaptive digital gain).
    bool gain = false;

    bool any() const { return high_pass || suppression > 0 || gain; }
    /// Reads "hp,ns2,agc" (any of the three, in any order; "none" for nothing). Throws
    /// std::invalid_argument naming a part it does not know.
    static NoiseCleaning parse(const std::string& text);
};

/// Whether this build can clean (it was built with webrtc-audio-processing).
bool noise_cleaning_built();

/// 16 kHz mono samples cleaned as asked, 10 ms at a time from the first; a last part shorter
/// than 10 ms is left as it is. Without webrtc-audio-processing, or with nothing asked, the
/// samples as they are.
std::vector<std::int16_t> cleaned(const std::vector<std::int16_t>& samples,
                                  const NoiseCleaning& cleaning);

}  // namespace mavu::platform::listening
