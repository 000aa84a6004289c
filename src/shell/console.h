#pragma once
// `mavu --console`: the assistant on the real Linux backends, with lines typed on standard
// input in place of the microphone and the recogniser, and the window's texts printed.

#include <istream>
#include <ostream>
#include <string>

#include "platform/recogniser.h"

namespace mavu {

/// Lines typed on an input stream in place of the microphone and the recogniser: one line is
/// one phrase, its words the transcript; a blank line is a phrase that was not understood, and
/// the end of the input closes the phrase source for good (platform::ListenerClosed).
class TypedPhrases final : public platform::Recogniser {
  public:
    explicit TypedPhrases(std::istream& in) : m_in(in) {}
    platform::Phrase listen() override;
    std::string recognise(const platform::Phrase& phrase, const std::string& language) override;

  private:
    std::istream& m_in;
};

struct ConsoleOptions {
    std::string log_path = "mavu_logs.log";
    /// Root of the sysfs tree for battery and backlight.
    std::string sysfs_root = "/sys";
    /// The phrase source; nullptr means the lines of the input stream.
    platform::Recogniser* recogniser = nullptr;
};

/// Runs the assistant until the input ends: each line is one utterance (an empty line is one
/// that was not understood). Prints "Output: TEXT" and "Said: TEXT" for the window's labels,
/// and "Mavu: TEXT" for every spoken text, on out. On a machine without speech or master
/// volume the printed text is the only output of speech, and the console keeps a volume level
/// of its own. Returns 0 at the end of the input, 1 when
/// the log file cannot be opened (with a message on err). Workers still running at the end
/// are stopped with the process.
int run_console(std::istream& in, std::ostream& out, std::ostream& err,
                const ConsoleOptions& options = {});

}  // namespace mavu
