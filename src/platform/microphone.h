#pragma once
// The default microphone of the system, as the recognisers listen to it: one phrase at a time,
// the device open only while a phrase is awaited, so nothing is captured between listens
// (while the assistant speaks its reply, for one). Each system's backend implements it; the
// recognisers of platform/listening work with any of them.

#include <cstdint>
#include <vector>

namespace mavu::platform {

class Microphone {
  public:
    virtual ~Microphone() = default;

    /// Opens the microphone and closes it again, so that a recogniser that cannot hear fails
    /// at its start. Throws OsError as capture does.
    virtual void check() = 0;

    /// Waits as long as it takes for speech, records until the speaker stops (at most 8 s) and
    /// returns the phrase as mono 16-bit samples at sample_rate(). Throws OsError when the
    /// microphone cannot be opened or read. The listening loop answers a blocked microphone
    /// (MicrophoneBlocked, or a text holding "[Errno -9999]") and a lack of memory
    /// (DeviceOutOfMemory, or "[Errno -9992]") in their own ways and shows any other text.
    virtual std::vector<std::int16_t> capture() = 0;

    /// Makes a capture under way, or else the next one, end within a fraction of a second by
    /// throwing CaptureInterrupted. Any thread. A microphone that cannot be interrupted ignores
    /// it, and its capture ends with the next phrase.
    virtual void interrupt() {}

    /// Samples per second of what capture returns: 16000.
    virtual unsigned sample_rate() const = 0;
};

}  // namespace mavu::platform
