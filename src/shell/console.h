#pragma once
// `mavu --console`: the assistant on this system's real backends, with lines typed on standard
// input in place of the microphone and the recogniser, and the window's texts printed.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "core/settings.h"
#include "platform/logger.h"
#include "platform/recogniser.h"
#include "platform/status_display.h"

namespace mavu {

namespace platform {
class NativePlatform;
}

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

/// The terminal where phrases are typed: it prints "Output: TEXT" and "Said: TEXT" for the
/// window's labels and "Mavu: TEXT" for every spoken text, each line whole, from any thread.
/// TEXT is written as printable() writes it (a line break as \n, ESC as \x1B), secrets masked.
class Terminal {
  public:
    explicit Terminal(std::ostream& out);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    /// Shows the window's texts on the terminal.
    platform::StatusDisplay& display();
    /// Makes every spoken text of the platform pass through the terminal. On a machine without
    /// speech or master volume the printed text is the only output of speech, and the terminal
    /// keeps a volume level of its own (spoken replies go through the master volume first and
    /// would fail without one); log says so. Before anything speaks; the terminal outlives the
    /// platform's use.
    void install(platform::NativePlatform& platform, platform::Logger& log);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

struct ConsoleOptions {
    std::string log_path = "mavu_logs.log";
    /// Where battery and backlight are read; empty means the system's own place.
    std::string hardware_root;
    /// Hosts and keys of the outside services.
    Settings settings;
    /// The phrase source; nullptr means the lines of the input stream.
    platform::Recogniser* recogniser = nullptr;
};

/// Runs the assistant until the input ends: each line is one utterance (an empty line is one
/// that was not understood). Prints "Output: TEXT" and "Said: TEXT" for the window's labels,
/// and "Mavu: TEXT" for every spoken text, on out. On a machine without speech or master
/// volume the printed text is the only output of speech, and the console keeps a volume level
/// of its own. Returns 0 at the end of the input, 1 when
/// the log file cannot be opened (with a message on err). Workers still running at the end
/// are stopped with the process; the volumes that a reply under way has changed are put back
/// before it returns, and no reply changes a volume after that.
int run_console(std::istream& in, std::ostream& out, std::ostream& err,
                const ConsoleOptions& options = {});

}  // namespace mavu
