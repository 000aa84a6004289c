#include "shell/console.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/printable.h"
#include "base/secrets.h"
#include "platform/ending_events.h"
#include "platform/errors.h"
#include "platform/native.h"
#include "shell/assistant.h"
#include "shell/desktop_parts.h"
#include "shell/log_file.h"
#include "shell/online_places.h"
#include "winv/winv.h"

namespace mavu {
namespace {

// Lines from several threads, each printed whole. The texts come from outside too (a
// transcript, a service's reply, an error): a line break or an escape sequence in them is
// written out, and no secret shows.
class ConsoleOutput {
  public:
    explicit ConsoleOutput(std::ostream& out) : m_out(out) {}
    void line(const char* label, const std::string& text) {
        const std::string shown = printable(secrets::masked(text));
        std::lock_guard lock(m_mutex);
        m_out << label << ": " << shown << std::endl;
    }

  private:
    std::ostream& m_out;
    std::mutex m_mutex;
};

class ConsoleDisplay final : public platform::StatusDisplay {
  public:
    explicit ConsoleDisplay(ConsoleOutput& out) : m_out(out) {}
    void show(const std::string& text) override { m_out.line("Output", text); }
    void said(const std::string& text) override { m_out.line("Said", text); }
    void microphone(double) override {}

  private:
    ConsoleOutput& m_out;
};

// Prints every spoken text, and speaks it too where there is a speech engine.
class PrintedSpeech final : public platform::SpeechEngine {
  public:
    PrintedSpeech(ConsoleOutput& out, platform::SpeechEngine& engine, bool speaks)
        : m_out(out), m_engine(engine), m_speaks(speaks) {}
    void set_voice(const std::string& token) override { m_engine.set_voice(token); }
    void set_rate(int wpm) override { m_engine.set_rate(wpm); }
    int rate() const override { return m_engine.rate(); }
    void set_volume(int volume) override { m_engine.set_volume(volume); }
    void speak(const std::string& text) override {
        m_out.line("Mavu", text);
        if (m_speaks) m_engine.speak(text);
    }

  private:
    ConsoleOutput& m_out;
    platform::SpeechEngine& m_engine;
    bool m_speaks;
};

// Where the machine has no speakers to speak through, the console is the speaker, and its
// volume is a level of its own: spoken replies go through the master volume before they are
// spoken, and would fail without one.
class ConsoleVolume final : public platform::MasterEndpoint {
  public:
    double level_db() override { return m_db.load(); }
    void set_level_db(double db) override { m_db = db; }

  private:
    std::atomic<double> m_db{winv::scale(50)};
};

Resources find_resources() {
    const auto folder = shell::picture_folder();
    const auto found = [&](const char* name) -> std::optional<std::string> {
        std::error_code ec;
        const auto path = std::filesystem::absolute(folder, ec) / name;
        if (ec || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        return path.lexically_normal().string();
    };
    return Resources{found("loading.png"), found("Mavu_logo.png"), found("Mavu_logo.ico"),
                     found("microphone.png")};
}

}  // namespace

struct Terminal::Impl {
    explicit Impl(std::ostream& out) : output(out), display(output) {}
    ConsoleOutput output;
    ConsoleDisplay display;
    std::unique_ptr<PrintedSpeech> speech;
    ConsoleVolume volume;
};

Terminal::Terminal(std::ostream& out) : m_impl(std::make_unique<Impl>(out)) {}

Terminal::~Terminal() = default;

platform::StatusDisplay& Terminal::display() {
    return m_impl->display;
}

void Terminal::install(platform::NativePlatform& platform, platform::Logger& log) {
    auto& services = platform.services();
    m_impl->speech =
        std::make_unique<PrintedSpeech>(m_impl->output, *services.speech, platform.has_speech());
    services.speech = m_impl->speech.get();
    if (!platform.has_speech() && !platform.has_master_volume()) {
        services.endpoint = &m_impl->volume;
        log.info(
            "console: no speakers; spoken replies are printed and the console keeps a volume "
            "level of its own");
    }
}

namespace {

// Everything the listening thread and the workers use. Workers may still run when the input
// ends and the process exits, so this is never destroyed.
struct ConsoleAssistant {
    ConsoleAssistant(std::istream& in, std::ostream& out, const ConsoleOptions& options,
                     std::unique_ptr<shell::LogFile> file_log)
        : log(std::move(file_log)),
          terminal(out),
          phrases(in),
          native(platform::make_native_platform(shell::native_options(
              log.get(), &terminal.display(), options.recogniser ? options.recogniser : &phrases,
              options.hardware_root, options.settings))) {
        terminal.install(*native, *log);
        assistant =
            std::make_unique<Assistant>(native->services(), find_resources(), options.settings);
    }
    std::unique_ptr<shell::LogFile> log;
    Terminal terminal;
    TypedPhrases phrases;
    std::unique_ptr<platform::NativePlatform> native;
    std::unique_ptr<Assistant> assistant;
};

}  // namespace

platform::Phrase TypedPhrases::listen() {
    std::string line;
    if (!std::getline(m_in, line)) throw platform::ListenerClosed{};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return platform::Phrase{{}, 0, line};
}

std::string TypedPhrases::recognise(const platform::Phrase& phrase, const std::string&) {
    if (phrase.text.find_first_not_of(" \t") == std::string::npos)
        throw platform::SpeechNotRecognised("nothing was typed");
    return phrase.text;
}

int run_console(std::istream& in, std::ostream& out, std::ostream& err,
                const ConsoleOptions& options) {
    auto log = std::make_unique<shell::LogFile>(options.log_path);
    if (!log->attach()) {
        err << "mavu: " << printable(secrets::masked(log->attach_error())) << "\n";
        return 1;
    }
    log->debug(shell::k_log_separator);
    // Held by a static so that workers still running at exit find it, and leak checkers do too.
    static std::atomic<ConsoleAssistant*> made{nullptr};
    platform::end_on_ending_events([](int event) {
        ConsoleAssistant* console = made.load();
        if (!console) return;
        console->log->warning(std::string("Ending on signal ") + std::to_string(event) + " (" +
                              platform::ending_event_name(event) + ")");
        console->assistant->services.speech.put_back();
    });
    auto* console = new ConsoleAssistant(in, out, options, std::move(log));
    made = console;
    try {
        console->assistant->loop.threading_main_process();
    } catch (const platform::ListenerClosed&) {
        // The input has ended: the assistant stops listening.
    }
    // The process ends here, perhaps in the middle of a worker's reply (a timer, an alarm): the
    // volumes it has changed go back first, as they do when a signal ends it.
    console->assistant->services.speech.put_back();
    out.flush();
    return 0;
}

}  // namespace mavu
