#pragma once
// One playback stream to the default sink through libpulse-simple: open, write, drain, close.
// Speech and sound files each open one per text or file.

#include <pulse/simple.h>

#include <cstddef>
#include <cstdint>
#include <string>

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
};

}  // namespace mavu::linux_backend
