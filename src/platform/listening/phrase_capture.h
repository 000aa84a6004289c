#pragma once
// One phrase from a microphone's stream of audio. Where the phrase begins and ends is the
// voice-activity detector's choice, the same on every system; a system's microphone only opens
// its stream and hands over what it reads.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/listening/voice_activity.h"

namespace mavu::platform::listening {

/// The audio of one open microphone stream: 16-bit mono samples at the detector's rate.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    /// The next samples, as many as the system hands over at once; waits until there are some.
    /// The span stays valid until the next call. Throws OsError when the stream cannot be read.
    virtual std::span<const std::int16_t> read() = 0;
    /// Whether the assistant's own sound was playing while the last samples read were heard.
    virtual bool assistant_heard() const { return false; }
};

/// Reads from the source until the detector has a complete phrase, and returns it. Nothing is
/// read after the phrase's end. A lack of memory on the way becomes an OsError holding
/// "[Errno -9992]", the number the listening loop answers; the source's own errors pass as
/// they are.
std::vector<std::int16_t> capture_phrase(FrameSource& source,
                                         const VoiceActivitySettings& settings);

/// As above, with the room's noise floor (dBFS) kept from listen to listen: the detector starts
/// from floor_dbfs when it is known, and the floor it ends with is left there for the next
/// listen (or forgotten, VoiceActivityDetector::room_floor_dbfs). A phrase that begins as the
/// stream opens is then heard from its start.
std::vector<std::int16_t> capture_phrase(FrameSource& source, const VoiceActivitySettings& settings,
                                         std::optional<double>& floor_dbfs);

/// Reads at least `seconds` of the source and returns the room's noise floor over them
/// (measured_noise_floor), for the listens that follow. The source's errors pass as they are.
std::optional<double> measure_noise_floor(FrameSource& source,
                                          const VoiceActivitySettings& settings, double seconds);

}  // namespace mavu::platform::listening
