/*
 * Records the user reading a list of prompts, hands the recordings to a trainer that is passed in,
 * and turns the outcome into text and an exit status. The reading loop reports through callbacks,
 * so the terminal and the window share it; the terminal entry wraps it in the reporting function,
 * which turns exceptions into status 1. Cancelling is cooperative: a flag set on another thread is
 * polled between steps and leaves as an exception. The recogniser wrapper at the end discards
 * phrases while the hold is on.
 */
#include "shell/voice_training.h"

#include <optional>

#include "base/printable.h"
#include "platform/errors.h"

namespace mavu {
namespace {

// "[#####.........] 5/30": the share of prompts read so far.
std::string bar(std::size_t done, std::size_t all) {
    constexpr std::size_t k_width = 20;
    // Rounds down, so 15 of 30 fills 10 cells and 29 of 30 fills 19. An empty list counts as full,
    // which avoids dividing by zero. done must not exceed all, or the unsigned subtraction below
    // wraps.
    const std::size_t full = all ? done * k_width / all : k_width;
    return "[" + std::string(full, '#') + std::string(k_width - full, '.') + "] " +
           std::to_string(done) + "/" + std::to_string(all);
}

// The share of the whole training: reading the prompts is most of the user's time.
constexpr double k_reading_share = 0.8;

// The share a trainer's line tells ("60 % adapting the model"), if it starts with one.
std::optional<double> told_share(const std::string& line) {
    const auto end = line.find(" %");
    // One to three characters may precede the sign, and the loop below accepts digits alone, so
    // stoi can neither fail nor overflow.
    if (end == std::string::npos || end == 0 || end > 3) return std::nullopt;
    for (std::size_t i = 0; i < end; ++i)
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
    return std::stoi(line.substr(0, end)) / 100.0;
}

}  // namespace

int report_training(const std::function<std::string()>& train, std::ostream& out,
                    std::ostream& err) {
    try {
        const auto dir = train();
        out << "mavu: the voice profile is saved in " << printable(dir)
            << "; the offline recogniser hears with it from its next phrase on" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        err << "mavu: no voice profile was written: " << printable(e.what()) << std::endl;
        return 1;
    }
}

void print_training_prompts(std::ostream& out) {
    for (const auto& prompt : platform::voice_training_prompts())
        out << prompt.file << "\t" << prompt.sentence << "\n";
}

std::string read_prompts_and_train(platform::Microphone& microphone,
                                   const std::vector<platform::VoiceTrainingPrompt>& prompts,
                                   const VoiceTrainer& train, const TrainingLines& show,
                                   const TrainingControl& control) {
    const auto stop_if_cancelled = [&] {
        if (control.cancelled && *control.cancelled) throw TrainingCancelled();
    };
    const auto progress = [&](double share) {
        if (control.progress) control.progress(share);
    };
    std::vector<platform::VoiceRecording> recordings;
    try {
        microphone.check();
        for (const auto& prompt : prompts) {
            stop_if_cancelled();
            // One recording is kept per finished prompt, so the vector's size is the progress: 15
            // of 30 gives 0.4.
            progress(k_reading_share * static_cast<double>(recordings.size()) /
                     static_cast<double>(prompts.size()));
            show(bar(recordings.size(), prompts.size()) + "  Read: " + prompt.sentence);
            for (int attempt = 1;; ++attempt) {
                auto samples = microphone.capture();
                // Checked before the samples are judged, so a recording cut short by a cancel does
                // not lead to another request.
                stop_if_cancelled();
                const auto problem = platform::voice_recording_problem(samples);
                if (!problem) {
                    recordings.push_back({prompt.sentence, std::move(samples)});
                    break;
                }
                if (attempt == k_tries_per_prompt)
                    throw std::runtime_error("no usable recording of \"" + prompt.sentence +
                                             "\" in " + std::to_string(attempt) + " tries (" +
                                             *problem + ")");
                // The first three characters of the problem are dropped to fit the sentence; a
                // shorter text would make substr throw.
                show("  That recording " + problem->substr(3) +
                     "; once more, please: " + prompt.sentence);
            }
        }
    } catch (const platform::ListenerClosed&) {
        throw std::runtime_error("the microphone closed");
    } catch (const platform::CaptureInterrupted&) {
        // An interrupt that came with a cancel becomes TrainingCancelled, which requires the flag
        // to be set before the microphone is interrupted. Any other interrupt goes on to the
        // caller.
        stop_if_cancelled();
        throw;
    }
    progress(k_reading_share);
    show(bar(recordings.size(), prompts.size()) +
         "  All read; adapting the model to your voice (about ten seconds)");
    // A cancel during the adaptation stops it at its next step, before the profile is
    // installed: the trainer leaves the previous one as it was.
    return train(recordings, [&](const std::string& line) {
        stop_if_cancelled();
        // The trainer's own share fills the last fifth: "60 % ..." becomes 0.8 + 0.2 * 0.6 = 0.92.
        // Lines without a share leave the progress where it was.
        if (const auto share = told_share(line))
            progress(k_reading_share + (1.0 - k_reading_share) * *share);
        show("  " + line);
    });
}

int train_voice_by_microphone(platform::Microphone& microphone,
                              const std::vector<platform::VoiceTrainingPrompt>& prompts,
                              const VoiceTrainer& train, std::ostream& out, std::ostream& err) {
    // Counts six seconds a sentence and rounds up to whole minutes: 30 sentences give 3, 31 give
    // 4.
    out << "Voice training: read each sentence aloud when it shows, in your usual voice, then "
           "pause until the next one shows. "
        << prompts.size() << " sentences, about " << (prompts.size() * 6 + 59) / 60
        << " minutes.\n";
    return report_training(
        [&] {
            return read_prompts_and_train(
                microphone, prompts, train,
                [&out](const std::string& line) { out << printable(line) << std::endl; });
        },
        out, err);
}

platform::Phrase HeldRecogniser::listen() {
    for (;;) {
        auto phrase = m_recogniser->listen();
        // The hold is read after listen returns, so a phrase begun before the hold but finished
        // during it is dropped too.
        if (!m_hold.held()) return phrase;
    }
}

}  // namespace mavu
