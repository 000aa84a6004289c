#include "platform/listening/echo_canceller.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace mavu::platform::listening {
namespace {

// The room goes on sounding after the assistant stops, and the playback's timing is a guess:
// no phrase begins until this long after its sound has ended.
constexpr std::int64_t k_tail = PlayedAudio::k_rate * 4 / 10;

}  // namespace

OwnSound own_sound_from_environment() {
    const char* value = std::getenv("MAVU_OWN_SOUND");
    const std::string_view chosen = value ? value : "";
    if (chosen == "heard") return OwnSound::Heard;
    if (chosen == "cancelled") return OwnSound::Cancelled;
    return OwnSound::CancelledAndHeld;
}

EchoCancellingSource::EchoCancellingSource(FrameSource& inner, const PlayedAudio& played,
                                           EchoCanceller* canceller, OwnSound mode,
                                           int capture_delay_ms)
    : m_inner(inner),
      m_played(played),
      m_canceller(canceller),
      m_mode(mode),
      m_delay_ms(capture_delay_ms) {}

std::span<const std::int16_t> EchoCancellingSource::read() {
    m_out.clear();
    m_heard = false;
    while (m_out.empty()) {
        const auto chunk = m_inner.read();
        if (m_mode == OwnSound::Heard) return chunk;
        if (!m_placed) {
            m_next = PlayedAudio::sample_index(std::chrono::steady_clock::now()) -
                     static_cast<std::int64_t>(chunk.size());
            m_placed = true;
        }
        m_pending.insert(m_pending.end(), chunk.begin(), chunk.end());
        const std::size_t whole =
            m_pending.size() / EchoCanceller::k_frame * EchoCanceller::k_frame;
        if (whole == 0) continue;
        const auto first = m_next;
        // The capture's delay is counted back too: what arrives now left the room earlier.
        const auto delay = static_cast<std::int64_t>(m_delay_ms) * PlayedAudio::k_rate / 1000;
        const bool played = m_played.heard_between(first - delay - k_tail, m_next);
        m_reference.resize(whole);
        m_played.copy(first, m_reference);
        // Nothing played lately, nothing to take out: the canceller is left idle (it costs
        // most of an idle listen's time), with the frames kept from both of its streams alike.
        for (std::size_t at = 0; m_canceller && played && at < whole; at += EchoCanceller::k_frame)
            m_canceller->cancel(std::span(m_pending).subspan(at, EchoCanceller::k_frame),
                                std::span(m_reference).subspan(at, EchoCanceller::k_frame),
                                m_delay_ms);
        m_out.assign(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(whole));
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(whole));
        m_next += static_cast<std::int64_t>(whole);
        m_heard = m_mode == OwnSound::CancelledAndHeld && played;
    }
    return m_out;
}

}  // namespace mavu::platform::listening
