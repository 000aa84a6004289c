#include "platform/listening/echo_canceller.h"

namespace mavu::platform::listening {

// Built without webrtc-audio-processing: the microphone holds phrases back while the
// assistant's sound is heard, and takes nothing out.
std::unique_ptr<EchoCanceller> make_echo_canceller() {
    return nullptr;
}

}  // namespace mavu::platform::listening
