#pragma once
// The microphone's audio with the assistant's own sound taken out. The sound it plays is known
// (PlayedAudio), and so is when it plays: an acoustic echo canceller subtracts what of it the
// room hands back, and while it is heard no phrase may begin, since what the canceller leaves
// of a loud sound (and all of it, where no canceller is built in) still looks like speech to
// the detector.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/listening/phrase_capture.h"
#include "platform/listening/played_audio.h"

namespace mavu::platform::listening {

/// Takes a known sound out of a microphone's audio, 10 ms at a time (160 samples at 16 kHz).
/// Keeps what it learnt of the room from one call to the next. One thread at a time.
class EchoCanceller {
  public:
    static constexpr std::size_t k_frame = PlayedAudio::k_rate / 100;
    virtual ~EchoCanceller() = default;
    /// microphone: the frame as heard, changed in place; played: what the assistant played at
    /// the same moment; delay_ms: how much later than its sample times the microphone's audio
    /// is thought to arrive (the canceller finds the rest itself).
    virtual void cancel(std::span<std::int16_t> microphone, std::span<const std::int16_t> played,
                        int delay_ms) = 0;
};

/// The acoustic echo canceller of webrtc-audio-processing; nothing where the program is built
/// without it.
std::unique_ptr<EchoCanceller> make_echo_canceller();

/// What a microphone does with the assistant's own sound.
enum class OwnSound {
    /// Heard like any other sound.
    Heard,
    /// Taken out by the canceller alone.
    Cancelled,
    /// Taken out, and no phrase begins while it is heard.
    CancelledAndHeld,
};

/// CancelledAndHeld, unless MAVU_OWN_SOUND says "heard" or "cancelled": the other two are
/// there to measure what each part does (bench/echo_bench.sh, the echo test).
OwnSound own_sound_from_environment();

/// Another source's audio with the assistant's sound taken out. Sample times follow from when
/// the first samples arrive and the count since, so that they stay aligned with the playback's.
class EchoCancellingSource final : public FrameSource {
  public:
    /// canceller may be null (nothing is subtracted); it must outlive the source, as must
    /// `inner` and `played`. capture_delay_ms: how long samples take to come from the room to
    /// read().
    EchoCancellingSource(FrameSource& inner, const PlayedAudio& played, EchoCanceller* canceller,
                         OwnSound mode, int capture_delay_ms);

    std::span<const std::int16_t> read() override;
    bool assistant_heard() const override { return m_heard; }

  private:
    FrameSource& m_inner;
    const PlayedAudio& m_played;
    EchoCanceller* m_canceller;
    OwnSound m_mode;
    int m_delay_ms;
    bool m_placed = false;
    // The sample number of the next sample read, and samples kept for a whole 10 ms frame.
    std::int64_t m_next = 0;
    std::vector<std::int16_t> m_pending;
    std::vector<std::int16_t> m_out;
    std::vector<std::int16_t> m_reference;
    bool m_heard = false;
};

}  // namespace mavu::platform::listening
