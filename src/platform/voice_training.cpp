/*
 * Supplies the sentences to read aloud for voice training and judges whether a recording of one is
 * usable. The list is built once and shared. The check looks only at sample levels and length, not
 * at what was said, and returns the first problem it finds as text that can follow on from a
 * sentence, or nothing if the recording passes.
 */
#include "platform/voice_training.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mavu::platform {

const std::vector<VoiceTrainingPrompt>& voice_training_prompts() {
    // Built on the first call, which the language makes thread-safe for a local static; the
    // returned reference stays valid until the program exits.
    static const std::vector<VoiceTrainingPrompt> prompts = [] {
        const char* const sentences[] = {
            "the quiet river carried a small boat past the old mill",
            "she bought fresh bread and cheese at the market on thursday",
            "a yellow kite rose high above the green hills",
            "please check the window before you leave the house",
            "the judge gave a short speech about honest work",
            "our neighbour fixed the broken fence with thick wooden boards",
            "the children watched seven ducks swim across the pond",
            "he poured hot coffee into a blue cup and sat down",
            "turn left at the bridge and follow the narrow road",
            "the museum opens at nine and closes early on sunday",
            "a sudden storm pushed the ships back toward the shore",
            "my brother plays the violin in a jazz band",
            "we measured the garden and planted four rows of beans",
            "the kitchen smelled of onions garlic and warm soup",
            "it took them three hours to climb the rocky path",
            "the teacher asked everyone to bring a pencil and a ruler",
            "they found an ancient coin buried near the gate",
            "a thin layer of ice covered the frozen lake",
            "open the drawer and give me the red scissors",
            "the pilot said the flight would land thirty minutes late",
            "could you tell me how far it is to the station",
            "show me the weather for tomorrow morning",
            "send a message to my sister that i am on my way",
            "play some quiet music while i cook dinner",
            "how many grams are there in a pound",
            "turn up the volume a little bit",
            "find a recipe for chocolate cake",
            "what is the capital of canada",
            "wake me up at half past six",
            "add eggs and butter to the shopping list",
        };
        std::vector<VoiceTrainingPrompt> list;
        for (const char* sentence : sentences) {
            char file[32];
            // The number is the sentence's position counted from 1, so the first is prompt-01.wav.
            // Inserting or reordering sentences changes which file name belongs to which sentence;
            // new ones keep the old names intact only at the end.
            std::snprintf(file, sizeof file, "prompt-%02zu.wav", list.size() + 1);
            list.push_back({file, sentence});
        }
        return list;
    }();
    return prompts;
}

std::optional<std::string> voice_recording_problem(const std::vector<std::int16_t>& samples) {
    // The limits assume 16000 samples a second; k_edge is then 800 samples.
    constexpr std::size_t k_rate = 16000, k_edge = k_rate / 20;  // 50 ms
    // Under 8000 samples, half a second, is refused. This also guarantees that the two edge
    // windows below lie inside the recording, so an empty one never reaches the indexing.
    if (samples.size() < k_rate / 2) return "it is too short";
    std::size_t clipped = 0;
    int peak = 0;
    for (const auto s : samples) {
        // Held as int because the magnitude of the lowest sample, -32768, does not fit in 16 bits.
        const int level = std::abs(static_cast<int>(s));
        peak = std::max(peak, level);
        if (level >= 32000) ++clipped;
    }
    // About -30 dB of full scale: a voice the decoder's features hardly tell from the floor.
    if (peak < 1000) return "it is too quiet";
    // Allows up to one loud sample in a thousand: in 48000 samples, 48 pass and 49 are refused.
    // Multiplying avoids the rounding of an integer division.
    if (clipped * 1000 > samples.size()) return "it is clipped (too loud)";
    // Speech still loud at the very start or end was cut by the recording, not by a pause.
    const auto edge_peak = [&](std::size_t from) {
        int edge = 0;
        // Reads k_edge samples from the given start, so from + k_edge must not exceed the size.
        for (std::size_t i = from; i < from + k_edge; ++i)
            edge = std::max(edge, std::abs(static_cast<int>(samples[i])));
        return edge;
    };
    // An edge may reach at most half the overall peak: with a peak of 10000, an edge of 5000
    // passes and 5001 does not. Being relative, the test suits quiet and loud voices alike, but it
    // would accept pure silence, which the peak check above has already refused.
    if (edge_peak(0) * 2 > peak || edge_peak(samples.size() - k_edge) * 2 > peak)
        return "it is cut off (leave a moment of silence before and after the sentence)";
    return std::nullopt;
}

}  // namespace mavu::platform
