/*
 * Turns a stream of samples into one phrase. Samples are gathered into frames, each frame's level
 * is judged against a noise floor that moves with the room, and the verdicts drive the state from
 * waiting to speaking to done, or back to waiting when the sound was too short. Audio heard while
 * waiting goes through a bounded pre-roll that becomes the start of the phrase.
 */
#include "platform/listening/voice_activity.h"

#include <algorithm>
#include <cmath>

namespace mavu::platform::listening {
namespace {

// Level of digital silence; log10(0) has none.
constexpr double k_silence_dbfs = -120.0;
// The floor falls quickly (a noise has stopped) and rises slowly (a steady noise has begun), so
// the start of a phrase does not lift it before the phrase is recognised as one.
constexpr double k_floor_fall = 0.3;
constexpr double k_floor_rise_waiting = 0.02;
constexpr double k_floor_rise_speaking = 0.002;

std::size_t samples_for(double seconds, unsigned rate) {
    return static_cast<std::size_t>(std::lround(seconds * rate));
}

}  // namespace

// With the default settings a frame is 320 samples, the hangover 35 frames and the least voiced
// part 6 frames. The pre-roll holds 4800 + 5 * 320 = 6400 samples: the onset window is added
// because its frames have already gone by when speech is recognised, and would otherwise use up
// the 0.3 seconds.
VoiceActivityDetector::VoiceActivityDetector(const VoiceActivitySettings& settings,
                                             std::optional<double> floor_dbfs)
    : m_set(settings),
      m_frame_len(
          std::max<std::size_t>(1, samples_for(settings.frame_seconds, settings.sample_rate))),
      m_preroll_len(samples_for(settings.preroll_seconds, settings.sample_rate) +
                    m_frame_len * static_cast<std::size_t>(settings.onset_window)),
      m_max_len(samples_for(settings.max_phrase_seconds, settings.sample_rate)),
      m_hangover_frames(std::max(
          1, static_cast<int>(std::lround(settings.hangover_seconds / settings.frame_seconds)))),
      m_min_voiced_frames(
          static_cast<int>(std::lround(settings.min_voiced_seconds / settings.frame_seconds))) {
    m_frame.reserve(m_frame_len);
    if (floor_dbfs) {
        m_floor_db = *floor_dbfs;
        m_floor_known = true;
    }
}

std::optional<double> VoiceActivityDetector::room_floor_dbfs() const {
    if (!m_floor_known || m_cut) return std::nullopt;
    return m_floor_db;
}

double VoiceActivityDetector::level_dbfs(std::span<const std::int16_t> frame) {
    double sum = 0.0;
    for (const auto s : frame) sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / static_cast<double>(frame.size())) / 32768.0;
    // Full scale is 0 dBFS, and a root mean square of a tenth of it is -20. An empty frame gives
    // 0/0, which fails the comparison and so counts as silence.
    return rms > 0.0 ? std::max(k_silence_dbfs, 20.0 * std::log10(rms)) : k_silence_dbfs;
}

VoiceActivityDetector::State VoiceActivityDetector::feed(std::span<const std::int16_t> samples,
                                                         Heard heard) {
    for (const auto s : samples) {
        // Checked for each sample, since the phrase can end in the middle of a chunk. A frame left
        // incomplete at the end of a chunk stays in m_frame for the next call.
        if (m_state == State::Done) break;
        m_frame.push_back(s);
        if (m_frame.size() == m_frame_len) {
            frame_done(heard);
            m_frame.clear();
        }
    }
    return m_state;
}

int VoiceActivityDetector::keep_waiting_frame(bool voiced) {
    m_preroll.insert(m_preroll.end(), m_frame.begin(), m_frame.end());
    while (m_preroll.size() > m_preroll_len) m_preroll.pop_front();
    m_recent.push_back(voiced);
    if (m_recent.size() > static_cast<std::size_t>(m_set.onset_window)) m_recent.pop_front();
    return static_cast<int>(std::count(m_recent.begin(), m_recent.end(), true));
}

void VoiceActivityDetector::frame_done(Heard heard) {
    if (heard == Heard::AssistantToo && m_state == State::Waiting) {
        // Kept for the pre-roll, as a phrase may begin just after; but it is not the room's
        // floor, nor anyone's speech.
        keep_waiting_frame(false);
        return;
    }
    const double level = level_dbfs(m_frame);
    if (!m_floor_known) {
        m_floor_db = level;
        m_floor_known = true;
    }
    // Both thresholds use the floor as it was before this frame moves it. With a floor of -60 a
    // frame must exceed -48 to begin speech; with one of -70 the fixed minimum of -50 decides, and
    // -56 is enough to go on.
    const bool above_onset = level > std::max(m_floor_db + m_set.onset_db, m_set.min_speech_dbfs);
    const bool above_continue =
        level > std::max(m_floor_db + m_set.continue_db, m_set.min_speech_dbfs - 6.0);
    const double rise = m_state == State::Speaking ? k_floor_rise_speaking : k_floor_rise_waiting;
    // From a floor of -60, a frame at -70 takes it to -63 at once, while one at -40 lifts it to
    // -59.6 when waiting and only to -59.96 when speaking, so a long phrase hardly raises its own
    // threshold.
    m_floor_db += (level < m_floor_db ? k_floor_fall : rise) * (level - m_floor_db);

    if (m_state == State::Waiting) {
        const int voiced = keep_waiting_frame(above_onset);
        if (voiced < m_set.onset_frames) return;
        m_state = State::Speaking;
        // The pre-roll already ends with the current frame, so it is not appended again.
        m_phrase.assign(m_preroll.begin(), m_preroll.end());
        m_preroll.clear();
        m_recent.clear();
        m_voiced_frames = voiced;
        m_quiet_frames = 0;
    } else {
        m_phrase.insert(m_phrase.end(), m_frame.begin(), m_frame.end());
        if (above_continue) {
            m_quiet_frames = 0;
            ++m_voiced_frames;
        } else if (++m_quiet_frames >= m_hangover_frames) {
            // The voiced count includes the onset frames: three at the onset and two later ones
            // make 5, below 6, and the sound is dropped.
            if (m_voiced_frames < m_min_voiced_frames) {
                // Too short for a word: wait for the next sound.
                m_state = State::Waiting;
                // The pre-roll and the recent verdicts were emptied at the onset, so the new wait
                // starts from nothing but the floor.
                m_phrase.clear();
                return;
            }
            m_state = State::Done;
        }
    }
    // Also reached by the frame that begins a phrase, whose pre-roll counts towards the length.
    if (m_phrase.size() >= m_max_len) {
        m_phrase.resize(m_max_len);
        m_state = State::Done;
        m_cut = true;
    }
}

std::optional<double> measured_noise_floor(std::span<const std::int16_t> samples,
                                           const VoiceActivitySettings& settings) {
    const std::size_t frame =
        std::max<std::size_t>(1, samples_for(settings.frame_seconds, settings.sample_rate));
    std::vector<double> levels;
    for (std::size_t at = 0; at + frame <= samples.size(); at += frame)
        levels.push_back(VoiceActivityDetector::level_dbfs(samples.subspan(at, frame)));
    if (levels.empty()) return std::nullopt;
    // For an even count this is the upper of the two middle levels: of four, the third lowest.
    const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
    std::nth_element(levels.begin(), middle, levels.end());
    return *middle;
}

}  // namespace mavu::platform::listening
