#include "platform/listening/phrase_capture.h"

#include <new>

#include "platform/errors.h"

namespace mavu::platform::listening {

std::vector<std::int16_t> capture_phrase(FrameSource& source,
                                         const VoiceActivitySettings& settings) {
    try {
        VoiceActivityDetector detector(settings);
        while (detector.state() != VoiceActivityDetector::State::Done) detector.feed(source.read());
        return detector.phrase();
    } catch (const std::bad_alloc&) {
        // The loop tells the out-of-memory case by this number.
        throw OsError("[Errno -9992] Insufficient memory while recording");
    }
}

}  // namespace mavu::platform::listening
