#pragma once
// End-of-phrase detection over 16-bit mono audio: an energy detector that follows the room's
// noise floor, so a quiet room and a noisy one both work without a fixed threshold. Speech
// begins when most of a few frames stand well above the floor, and ends after a pause (the
// hangover); a short pre-roll before the onset keeps the first syllable.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace mavu::platform::listening {

struct VoiceActivitySettings {
    unsigned sample_rate = 16000;
    /// The detector decides once per frame.
    double frame_seconds = 0.02;
    /// A frame is voiced this far above the noise floor...
    double onset_db = 12.0;
    /// ...and never below this level, so digital silence does not make every click speech.
    double min_speech_dbfs = -50.0;
    /// Speech goes on while frames stay this far above the floor.
    double continue_db = 6.0;
    /// Voiced frames needed among the last onset_window frames to call it speech.
    int onset_frames = 3;
    int onset_window = 5;
    /// Silence that ends a phrase.
    double hangover_seconds = 0.7;
    /// Audio kept from before the onset.
    double preroll_seconds = 0.3;
    /// The longest phrase returned, pre-roll included.
    double max_phrase_seconds = 8.0;
    /// A phrase whose voiced part is shorter than this is a click or a knock: it is dropped
    /// and the detector waits again.
    double min_voiced_seconds = 0.12;
};

/// Feed it audio in any chunk sizes; it reports when a phrase is complete. One detector serves
/// one listen. Its noise floor starts from the room's as it was last known (measured when the
/// microphone was checked, or left by the last listen); without one it is the first frame's
/// level, which is speech when the speaker began before the stream opened.
class VoiceActivityDetector {
  public:
    enum class State { Waiting, Speaking, Done };
    /// Whether the assistant's own sound was playing while the samples were heard: none of it
    /// begins a phrase (a phrase already begun goes on), nor does it move the noise floor.
    enum class Heard { Room, AssistantToo };

    explicit VoiceActivityDetector(const VoiceActivitySettings& settings = {},
                                   std::optional<double> floor_dbfs = std::nullopt);

    /// Consumes samples up to the end of the phrase; returns the state afterwards. Samples after
    /// the end of a phrase are not used.
    State feed(std::span<const std::int16_t> samples, Heard heard = Heard::Room);
    State state() const { return m_state; }
    /// The phrase so far: pre-roll, speech and the trailing pause up to the hangover.
    const std::vector<std::int16_t>& phrase() const { return m_phrase; }
    /// The noise floor in dBFS, for the log.
    double noise_floor_dbfs() const { return m_floor_db; }
    /// The floor for the next listen to start from: nothing before the first frame, and nothing
    /// after a phrase cut at its longest length, where no pause has shown the room again.
    std::optional<double> room_floor_dbfs() const;
    /// The root-mean-square level of a frame in dBFS; -120 for digital silence.
    static double level_dbfs(std::span<const std::int16_t> frame);

  private:
    void frame_done(Heard heard);
    // Puts the frame into the pre-roll and its verdict among the recent ones; returns how many
    // of those are voiced.
    int keep_waiting_frame(bool voiced);

    VoiceActivitySettings m_set;
    std::size_t m_frame_len;
    std::size_t m_preroll_len;
    std::size_t m_max_len;
    int m_hangover_frames;
    int m_min_voiced_frames;

    State m_state = State::Waiting;
    std::vector<std::int16_t> m_frame;
    std::deque<std::int16_t> m_preroll;
    std::deque<bool> m_recent;
    std::vector<std::int16_t> m_phrase;
    double m_floor_db = 0.0;
    bool m_floor_known = false;
    int m_quiet_frames = 0;
    int m_voiced_frames = 0;
    bool m_cut = false;
};

/// The noise floor of a stretch of the room's sound in dBFS: the median level of its frames, so
/// a knock or a word in it does not lift the floor. Nothing when it is shorter than a frame.
std::optional<double> measured_noise_floor(std::span<const std::int16_t> samples,
                                           const VoiceActivitySettings& settings = {});

}  // namespace mavu::platform::listening
