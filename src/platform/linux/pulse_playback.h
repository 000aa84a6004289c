#pragma once
// One playback stream to the default sink through libpulse-simple: open, write, drain, close.
// Speech and sound files each open one per text or file. What is played is also handed to the
// process's record of its own sound (platform::listening::played_audio), so the microphone can
// take it out of what it hears.

#include <pulse/simple.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/listening/played_audio.h"

namespace mavu::linux_backend {

class PulsePlayback {
  public:
    /// Opens a stream of 16-bit native-endian samples, interleaved over the channels, named
    /// stream_name (the client is "Mavu"). The server buffers about buffer_seconds ahead of
    /// the sound being heard. Throws std::runtime_error when the server refuses.
    PulsePlayback(const std::string& stream_name, unsigned sample_rate, unsigned channels,
                  double buffer_seconds);
    ~PulsePlayback();

    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    /// Hands frames over to the server; blocks while its buffer is full. Throws
    /// std::runtime_error when the stream fails.
    void write(const std::int16_t* samples, std::size_t frames);
    /// Blocks until everything written has been played. Throws std::runtime_error.
    void drain();

  private:
    pa_simple* m_stream = nullptr;
    unsigned m_channels = 1;
    unsigned m_rate = 0;
    platform::listening::PlaybackTap m_tap;
};

}  // namespace mavu::linux_backend
