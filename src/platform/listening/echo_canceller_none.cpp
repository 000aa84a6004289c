#include "platform/listening/echo_canceller.h"
#include "platform/listening/noise_cleaning.h"

namespace mavu::platform::listening {

// Built without webrtc-audio-processing: the microphone holds phrases back while the
// assistant's sound is heard, and takes nothing out; phrases are decoded as heard.
std::unique_ptr<EchoCanceller> make_echo_canceller() {
    return nullptr;
}

bool noise_cleaning_built() {
    return false;
}

std::vector<std::int16_t> cleaned(const std::vector<std::int16_t>& samples, const NoiseCleaning&) {
    return samples;
}

}  // namespace mavu::platform::listening
