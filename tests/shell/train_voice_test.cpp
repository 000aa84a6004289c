// `mavu --train-voice` at the microphone: prompts shown one at a time with the reading's
// progress, a recording that cannot be used asked for again with the reason, and the training
// told every usable recording in the prompts' order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "fake_microphone.h"
#include "shell/voice_training.h"

namespace mavu {
namespace {

// Half a second of silence, a second of a voice-like tone at the level, half a second of silence.
std::vector<std::int16_t> reading(double level) {
    // Gives 8000 + 16000 + 8000 = 32000 samples. The result depends on the level alone, so a test
    // can call this again with the same level to get the very samples it queued.
    std::vector<std::int16_t> s(8000, 0);
    for (int i = 0; i < 16000; ++i)
        // A level past full scale is clipped, as a microphone clips it.
        s.push_back(static_cast<std::int16_t>(std::clamp(
            level * std::sin(2 * std::numbers::pi * 180.0 * i / 16000), -32768.0, 32767.0)));
    s.resize(s.size() + 8000, 0);
    return s;
}

const std::vector<platform::VoiceTrainingPrompt> k_prompts = {
    {"prompt-01.wav", "the first sentence"},
    {"prompt-02.wav", "the second sentence"},
};

// One run of the training with its inputs and everything it leaves behind. The microphone holds
// the address of this object's own counter, so a copied Training would still point at the counter
// of the first.
struct Training {
    int checks = 0;
    test::FakeMicrophone microphone{&checks};
    std::vector<platform::VoiceRecording> trained_on;
    std::ostringstream out, err;
    // Empty lets the training succeed; other text is thrown as the training's error.
    std::string fails_with;

    int train() {
        return train_voice_by_microphone(
            microphone, k_prompts,
            [this](const std::vector<platform::VoiceRecording>& recordings,
                   const platform::TrainingProgress& progress) {
                // Kept before the possible throw, so a test can tell a training that failed from
                // one that was never started.
                trained_on = recordings;
                progress("60 % adapting the model");
                if (!fails_with.empty()) throw std::runtime_error(fails_with);
                return std::string("/home/u/.local/share/mavu/voice-profile");
            },
            out, err);
    }
};

TEST(TrainVoiceByMicrophone, AnUnusableRecordingIsAskedForAgainWithTheReason) {
    Training run;
    // The first phrase serves prompt one. The second prompt takes the other three: 300 is too
    // quiet, 60000 is cut off at the 16-bit limits and counts as clipped, and 9000 is accepted.
    run.microphone.phrases = {reading(8000), reading(300), reading(60000), reading(9000)};
    EXPECT_EQ(run.train(), 0) << run.err.str();
    // One check covers the whole run, although four phrases were recorded.
    EXPECT_EQ(run.checks, 1);
    ASSERT_EQ(run.trained_on.size(), 2u);
    EXPECT_EQ(run.trained_on[0].sentence, "the first sentence");
    EXPECT_EQ(run.trained_on[1].sentence, "the second sentence");
    EXPECT_EQ(run.trained_on[1].samples, reading(9000));
    const auto out = run.out.str();
    // Each text is searched for from the start of the output, so their order is not tested. The
    // bar has 20 cells: one of two prompts done fills 10.
    for (const char* line :
         {"[....................] 0/2  Read: the first sentence\n",
          "[##########..........] 1/2  Read: the second sentence\n",
          "  That recording is too quiet; once more, please: the second sentence\n",
          "  That recording is clipped (too loud); once more, please: the second sentence\n",
          "[####################] 2/2  All read", "  60 % adapting the model\n",
          "mavu: the voice profile is saved in /home/u/.local/share/mavu/voice-profile"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
}

TEST(TrainVoiceByMicrophone, NothingIsTrainedWhenTheReadingOrTheTrainingFails) {
    struct Case {
        const char* what;
        std::deque<std::vector<std::int16_t>> phrases;
        std::string fails_with;
        const char* message;
        // Whether the training callback was reached, even if it then threw.
        bool trained;
    };
    // In the first case 8000 satisfies prompt one and the four readings at 100 use up all 4 tries
    // of prompt two. In the second the queue runs out after one phrase.
    const Case cases[] = {
        {"a prompt never recorded well",
         {reading(8000), reading(100), reading(100), reading(100), reading(100)},
         "",
         "no usable recording of \"the second sentence\" in 4 tries (it is too quiet)",
         false},
        {"the microphone closes half way", {reading(8000)}, "", "no voice profile", false},
        {"the adaptation fails",
         {reading(8000), reading(8000)},
         "bw failed",
         "no voice profile was written: bw failed",
         true},
    };
    for (const auto& c : cases) {
        Training run;
        run.microphone.phrases = c.phrases;
        run.fails_with = c.fails_with;
        EXPECT_EQ(run.train(), 1) << c.what;
        EXPECT_NE(run.err.str().find(c.message), std::string::npos)
            << c.what << ": " << run.err.str();
        EXPECT_EQ(!run.trained_on.empty(), c.trained) << c.what;
    }
}

}  // namespace
}  // namespace mavu
