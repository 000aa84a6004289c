/*
 * Keeps a ring of mixed 16 kHz sound addressed by absolute sample number, next to a list of the
 * stretches that were played. A PlaybackTap turns one stream's frames into such samples, decides
 * where on the timeline they go and calls add; copy and heard_between answer from the ring and the
 * list. All three take the same lock.
 */
#include "platform/listening/played_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mavu::platform::listening {
namespace {

// A stream whose guessed timing strays this far from where its samples follow on is placed
// anew.
constexpr std::int64_t k_replace_after = PlayedAudio::k_rate / 10;
// Stretches are remembered a little longer than their samples.
constexpr std::size_t k_spans_kept = 64;

// The remainder of a negative index is negative, so the size is added once more: with 160000
// slots, -1 becomes 159999.
std::size_t slot(std::int64_t index, std::size_t size) {
    const auto n = static_cast<std::int64_t>(size);
    return static_cast<std::size_t>(((index % n) + n) % n);
}

}  // namespace

PlayedAudio::PlayedAudio() : m_ring(static_cast<std::size_t>(k_rate) * k_kept_seconds, 0) {}

std::int64_t PlayedAudio::sample_index(SteadyTime time) {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    // Multiplying first keeps the fraction: 1500 us is sample 24, where dividing first would give
    // 0.
    return us * k_rate / 1'000'000;
}

void PlayedAudio::clear_up_to(std::int64_t end) {
    if (end <= m_end) return;
    const auto size = static_cast<std::int64_t>(m_ring.size());
    // These slots still hold sound from one ring length ago, which add would otherwise mix into
    // the new. After a long gap the start is limited so that no slot is cleared twice.
    for (std::int64_t i = std::max(m_end, end - size); i < end; ++i)
        m_ring[slot(i, m_ring.size())] = 0;
    m_end = end;
}

void PlayedAudio::add(std::int64_t at, std::span<const std::int16_t> samples) {
    if (samples.empty()) return;
    const auto end = at + static_cast<std::int64_t>(samples.size());
    std::lock_guard lock(m_lock);
    if (m_end == 0) m_end = at;
    // Only what lies past the old end is zeroed, so samples that overlap another stream's are
    // summed with them.
    clear_up_to(end);
    const auto oldest = m_end - static_cast<std::int64_t>(m_ring.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto index = at + static_cast<std::int64_t>(i);
        // An older sample would land in the slot of a newer one.
        if (index < oldest) continue;
        auto& held = m_ring[slot(index, m_ring.size())];
        held = static_cast<std::int16_t>(std::clamp(held + samples[i], -32768, 32767));
    }
    // Only the newest stretch can grow: 200 to 300 after (100, 200) makes it (100, 300).
    if (!m_spans.empty() && at <= m_spans.back().second && at >= m_spans.back().first)
        m_spans.back().second = std::max(m_spans.back().second, end);
    else
        m_spans.emplace_back(at, end);
    while (m_spans.size() > k_spans_kept) m_spans.pop_front();
}

void PlayedAudio::copy(std::int64_t at, std::span<std::int16_t> out) const {
    std::lock_guard lock(m_lock);
    const auto oldest = m_end - static_cast<std::int64_t>(m_ring.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto index = at + static_cast<std::int64_t>(i);
        out[i] = index >= oldest && index < m_end ? m_ring[slot(index, m_ring.size())] : 0;
    }
}

bool PlayedAudio::heard_between(std::int64_t from, std::int64_t to) const {
    std::lock_guard lock(m_lock);
    // Ends are exclusive: a stretch (100, 200) does not count for a question that starts at 200.
    return std::any_of(m_spans.begin(), m_spans.end(),
                       [&](const auto& span) { return span.first < to && span.second > from; });
}

PlayedAudio& played_audio() {
    static PlayedAudio played;
    return played;
}

PlaybackTap::PlaybackTap(PlayedAudio& played, unsigned sample_rate, unsigned channels)
    : m_played(played), m_rate(std::max(1u, sample_rate)), m_channels(std::max(1u, channels)) {}

void PlaybackTap::played(std::span<const std::int16_t> samples, SteadyTime heard_at) {
    const std::size_t frames = samples.size() / m_channels;
    if (frames == 0) return;
    const auto guessed = PlayedAudio::sample_index(heard_at);
    if (!m_placed || std::llabs(guessed - m_next) > k_replace_after) {
        m_next = guessed;
        m_placed = true;
    }
    // Mono by the mean of the channels, then linear interpolation to 16 kHz: the copy only has
    // to be near enough for the echo canceller to find the assistant's sound in the room's.
    const double step = static_cast<double>(m_rate) / PlayedAudio::k_rate;
    m_out.clear();
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0.0;
        for (unsigned c = 0; c < m_channels; ++c) sum += samples[f * m_channels + c];
        const double value = sum / m_channels;
        // Output samples that fall between the last input frame and this one.
        while (m_phase < 1.0) {
            m_out.push_back(
                static_cast<std::int16_t>(std::lround(m_last + (value - m_last) * m_phase)));
            // At 48000 Hz the step is 3, so one frame in three gives a sample; at 8000 Hz it is
            // 0.5 and each frame gives two.
            m_phase += step;
        }
        m_phase -= 1.0;
        m_last = value;
    }
    m_played.add(m_next, m_out);
    m_next += static_cast<std::int64_t>(m_out.size());
}

}  // namespace mavu::platform::listening
