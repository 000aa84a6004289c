/*
 * Feeds a source's audio to the voice-activity detector until it reports a finished phrase, or
 * gathers a stretch of it to measure the room. The noise floor links the two: it can be measured
 * here first and then passed to capture_phrase, which updates it.
 */
#include "platform/listening/phrase_capture.h"

#include <new>

#include "platform/errors.h"

namespace mavu::platform::listening {

std::vector<std::int16_t> capture_phrase(FrameSource& source,
                                         const VoiceActivitySettings& settings) {
    std::optional<double> unknown;
    return capture_phrase(source, settings, unknown);
}

std::vector<std::int16_t> capture_phrase(FrameSource& source, const VoiceActivitySettings& settings,
                                         std::optional<double>& floor_dbfs) {
    try {
        VoiceActivityDetector detector(settings, floor_dbfs);
        while (detector.state() != VoiceActivityDetector::State::Done) {
            // Read comes before assistant_heard, whose answer is about the samples last read.
            const auto samples = source.read();
            detector.feed(samples, source.assistant_heard()
                                       ? VoiceActivityDetector::Heard::AssistantToo
                                       : VoiceActivityDetector::Heard::Room);
        }
        // Reached only with a complete phrase, so a failed read leaves the caller's floor as it
        // was.
        floor_dbfs = detector.room_floor_dbfs();
        return detector.phrase();
    } catch (const std::bad_alloc&) {
        // The loop tells the out-of-memory case by this number.
        throw OsError("[Errno -9992] Insufficient memory while recording");
    }
}

std::optional<double> measure_noise_floor(FrameSource& source,
                                          const VoiceActivitySettings& settings, double seconds) {
    const auto wanted = static_cast<std::size_t>(seconds * settings.sample_rate);
    std::vector<std::int16_t> heard;
    heard.reserve(wanted);
    // The last chunk is kept whole, so more than the wanted count may be measured.
    while (heard.size() < wanted) {
        const auto chunk = source.read();
        heard.insert(heard.end(), chunk.begin(), chunk.end());
    }
    return measured_noise_floor(heard, settings);
}

}  // namespace mavu::platform::listening
