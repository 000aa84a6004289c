#pragma once
// What the assistant itself plays (its speech, its alarm sounds), kept for a few seconds on the
// timeline of the steady clock, so that the microphone can take it out of what it hears: replies
// spoken between listens are never captured, but alarms, timers and reminders speak from their
// workers while a listen is open. Every system's playback writes into it; its microphones read.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace mavu::platform::listening {

using SteadyTime = std::chrono::steady_clock::time_point;

/// The sound the assistant made, as 16 kHz mono, over the last k_kept_seconds. Safe to use from
/// any thread; the sounds of streams playing at once are added together.
class PlayedAudio {
  public:
    static constexpr unsigned k_rate = 16000;
    static constexpr int k_kept_seconds = 10;

    PlayedAudio();

    /// Adds 16 kHz mono samples heard from sample number `at` on (the clock's time in
    /// 1/16000 s, sample_index).
    void add(std::int64_t at, std::span<const std::int16_t> samples);
    /// Fills `out` with what was heard from sample number `at` on: silence where nothing played,
    /// or where it is older than the samples kept.
    void copy(std::int64_t at, std::span<std::int16_t> out) const;
    /// Whether anything was heard (or is queued to be) between the sample numbers from and to.
    bool heard_between(std::int64_t from, std::int64_t to) const;

    /// The number of the sample heard at `time`.
    static std::int64_t sample_index(SteadyTime time);

  private:
    void clear_up_to(std::int64_t end);

    mutable std::mutex m_lock;
    std::vector<std::int16_t> m_ring;
    // Samples before m_end have been cleared or written since; the ring holds the last
    // m_ring.size() of them.
    std::int64_t m_end = 0;
    // The sample numbers each played stretch covers, oldest first.
    std::deque<std::pair<std::int64_t, std::int64_t>> m_spans;
};

/// The process's own record of what it plays.
PlayedAudio& played_audio();

/// One playback stream's way into a PlayedAudio: it makes the stream's samples 16 kHz mono and
/// places them one after the other on the timeline. Used by one thread, the stream's writer.
class PlaybackTap {
  public:
    PlaybackTap(PlayedAudio& played, unsigned sample_rate, unsigned channels);

    /// The stream's next frames (interleaved over the channels), of which the first is heard at
    /// heard_at as far as the writer can tell. They follow on from the frames before unless that
    /// guess is more than a tenth of a second away (the stream ran dry, or has just begun).
    void played(std::span<const std::int16_t> samples, SteadyTime heard_at);

  private:
    PlayedAudio& m_played;
    unsigned m_rate;
    unsigned m_channels;
    bool m_placed = false;
    std::int64_t m_next = 0;
    // Linear interpolation carried across calls: the position between the last input frame and
    // the next, in input frames, and that last frame.
    double m_phase = 0.0;
    double m_last = 0.0;
    std::vector<std::int16_t> m_out;
};

}  // namespace mavu::platform::listening
