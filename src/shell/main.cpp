#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>

#include "base/printable.h"
#include "base/secrets.h"
#include "base/standard_streams.h"
#include "core/settings_file.h"
#include "platform/paths.h"

#include "shell/simulate.h"
#ifdef MAVU_WITH_QT
#include "shell/qt/qt_gui.h"
#endif
#ifdef MAVU_WITH_DESKTOP
#include "platform/native.h"
#include "shell/console.h"
#include "shell/log_file.h"
#include "shell/online_places.h"
#include "shell/speech_input.h"
#include "shell/voice_training.h"
#endif
#if defined(MAVU_WITH_DESKTOP) && defined(MAVU_WITH_QT)
#include "shell/qt/desktop.h"
#endif

namespace {

struct Options {
    std::string script;
    bool gui = false;
    std::string log_path;
    bool console = false;
    bool print_settings = false;
    std::string recogniser;
    bool build_model = false;
    bool train_voice = false;
    bool print_prompts = false;
    std::string from_folder;
    std::string voice_profile;
};

void add_options(CLI::App& app, Options& o) {
    app.add_option("--simulate", o.script,
                   "Run on the simulated platform from SCRIPT (- for standard input) and print "
                   "the trace");
    app.add_flag("--gui", o.gui,
                 "With --simulate: also show the real window, splash screen and tray icon, on "
                 "real time; after the script the run goes on until the tray's Quit");
    app.add_option("--log", o.log_path, "With --simulate: the log file (default mavu_logs.log)");
    app.add_flag("--console", o.console,
                 "Run on this desktop with lines typed on standard input in place of the "
                 "microphone")
        ->excludes("--simulate");
    app.add_flag("--print-settings", o.print_settings,
                 "Print the settings in force (from the settings file, API keys also from "
                 "MAVU_<KEY> variables) with keys masked, and end");
    app.add_option("--recogniser", o.recogniser,
                   "Where phrases come from: offline (the microphone, recognised on this "
                   "machine; the default), online (the microphone and a transcription "
                   "service) or typed (lines on standard input; the default of --console)")
        ->check(CLI::IsMember({"offline", "online", "typed"}))
        ->excludes("--simulate");
    app.add_flag("--build-language-model", o.build_model,
                 "Build the offline recogniser's command language model from the rule lists "
                 "into the cache folder (~/.cache/mavu on Linux, %LOCALAPPDATA%\\Mavu on "
                 "Windows) and exit")
        ->excludes("--simulate");
    auto* train = app.add_flag("--train-voice", o.train_voice,
                               "Train the offline recogniser on your voice: read its prompts "
                               "into the microphone (or give --from-folder) and exit")
                      ->excludes("--simulate");
    app.add_flag("--print-prompts", o.print_prompts,
                 "With --train-voice: print each prompt's WAV file name, a tab and its "
                 "sentence, and exit")
        ->needs(train);
    app.add_option("--from-folder", o.from_folder,
                   "With --train-voice: the folder holding the recordings of the prompts (WAV, "
                   "any sample rate, mono or stereo)")
        ->needs(train);
    app.add_option("--voice-profile", o.voice_profile,
                   "default (the voice profile --train-voice saved, when there is one) or none "
                   "(the general model alone)")
        ->check(CLI::IsMember({"default", "none"}))
        ->excludes("--simulate");
}

// The settings file and the variables, with the command line's choices over them. Nothing
// when they cannot all be read: the real program starts only on settings it understood.
std::optional<mavu::Settings> read_settings(const Options& o) {
    mavu::Settings settings;
    try {
        settings = mavu::load_settings(mavu::platform::process_environment);
    } catch (const mavu::SettingsError& e) {
        std::cerr << "mavu: " << mavu::printable(mavu::secrets::masked(e.what())) << "\n";
        return std::nullopt;
    }
    // From here on no log line, terminal line or error shows a configured key.
    mavu::keep_secrets(settings);
    if (!o.recogniser.empty()) settings.recogniser = o.recogniser;
    if (!o.voice_profile.empty()) settings.voice_profile = o.voice_profile;
    return settings;
}

[[maybe_unused]] int no_desktop_backends() {
    std::cerr << "mavu: this build has no desktop backends (MAVU_WITH_DESKTOP is OFF)\n";
    return 1;
}

#if defined(MAVU_WITH_DESKTOP) && defined(MAVU_WITH_QT)
// Until the main window exists there is nothing to show on; the window takes over the display.
class NoDisplayYet final : public mavu::platform::StatusDisplay {
  public:
    // What arrives before the window exists is dropped here, whereas log lines of the same time
    // are kept by HeldLog and written later.
    void show(const std::string&) override {}
    void said(const std::string&) override {}
    void microphone(double) override {}
};

// The assistant on this desktop: window, tray, speech and the other real backends, with phrases
// from the chosen recogniser (the microphone by default). The terminal shows what the
// window shows and every spoken text, as in --console.
[[noreturn]] void run_on_desktop(int& argc, char** argv, const mavu::Settings& settings) {
    // They live until the process ends: the listening thread and the workers use them.
    static mavu::shell::HeldLog backend_log;
    static NoDisplayYet no_display;
    // The tray's voice training holds the assistant's listening while the user reads.
    static mavu::ListeningHold hold;
    // Made while the window shows: a first start builds the command model for seconds.
    auto making = std::make_unique<mavu::RecogniserInTheMaking>(
        [&] { return mavu::make_recogniser(settings, std::cin, std::cerr, backend_log); });
    // Taken before the move on the next line, which leaves making empty; the object itself stays
    // at its address, so the pointer remains good. The maker above holds settings by reference,
    // which works because this function never returns to the caller that owns them.
    static mavu::RecogniserInTheMaking* const in_the_making = making.get();
    // The recogniser and the voice training below share one hold; with two separate ones, training
    // could not pause the listening.
    static const auto recogniser = std::make_unique<mavu::HeldRecogniser>(std::move(making), hold);
    static mavu::VoiceTrainingParts training{mavu::platform::make_native_microphone,
                                             mavu::platform::train_native_voice, &hold};
    static mavu::Terminal terminal(std::cout);
    // The platform gets bare pointers to the log, the display and the recogniser, so those are
    // made first and stay owned here.
    static const auto platform = mavu::platform::make_native_platform(
        mavu::shell::native_options(&backend_log, &no_display, recogniser.get(), {}, settings));
    terminal.install(*platform, backend_log);
    // The tray gets voice training only with the offline recogniser, the one it trains; with
    // "online" or "typed" the pointer is null.
    mavu::shell::run_desktop(argc, argv, platform->services(), settings, &backend_log,
                             &terminal.display(),
                             settings.recogniser == "offline" ? &training : nullptr, in_the_making);
}
#endif

// Each mode of the program, given its options, the settings when it reads them, and the
// command line for the window.
using ModeRun = int (*)(const Options&, const mavu::Settings&, int& argc, char** argv);

int train_voice(const Options& o, const mavu::Settings&, int&, char**) {
#ifdef MAVU_WITH_DESKTOP
    if (o.print_prompts) {
        mavu::print_training_prompts(std::cout);
        return 0;
    }
    if (!o.from_folder.empty())
        return mavu::train_voice_from_folder(o.from_folder, std::cout, std::cerr);
    try {
        const auto microphone = mavu::platform::make_native_microphone();
        return mavu::train_voice_by_microphone(
            *microphone, mavu::platform::voice_training_prompts(),
            mavu::platform::train_native_voice, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "mavu: " << mavu::printable(e.what())
                  << "; record the prompts elsewhere and use --from-folder DIR\n";
        return 1;
    }
#else
    (void)o;
    return no_desktop_backends();
#endif
}

int print_settings(const Options&, const mavu::Settings& settings, int&, char**) {
    const std::string path = mavu::settings_file_path(mavu::platform::process_environment);
    std::cout << "# settings file: " << (path.empty() ? "(no home folder)" : path) << "\n"
              << mavu::settings_text(settings);
    return 0;
}

int build_model(const Options&, const mavu::Settings&, int&, char**) {
#ifdef MAVU_WITH_DESKTOP
    return mavu::build_language_model(std::cout, std::cerr);
#else
    return no_desktop_backends();
#endif
}

int console(const Options& o, const mavu::Settings& settings, int&, char**) {
#ifdef MAVU_WITH_DESKTOP
    mavu::ConsoleOptions console_options;
    console_options.settings = settings;
    if (o.recogniser.empty())
        return mavu::run_console(std::cin, std::cout, std::cerr, console_options);
    // Until the console's log file is open, problems go to a log held for later.
    static mavu::shell::HeldLog held;
    static const auto chosen = mavu::make_recogniser(settings, std::cin, std::cerr, held);
    console_options.recogniser = chosen.get();
    return mavu::run_console(std::cin, std::cout, std::cerr, console_options);
#else
    (void)o;
    (void)settings;
    return no_desktop_backends();
#endif
}

int desktop(const Options&, [[maybe_unused]] const mavu::Settings& settings,
            [[maybe_unused]] int& argc, [[maybe_unused]] char** argv) {
#if defined(MAVU_WITH_DESKTOP) && defined(MAVU_WITH_QT)
    run_on_desktop(argc, argv, settings);
#elif defined(MAVU_WITH_DESKTOP)
    std::cerr << "mavu: this build has no window (built without Qt); use --console or "
                 "--simulate SCRIPT\n";
    return 1;
#else
    std::cerr << "mavu: this build has no desktop backends; use --simulate SCRIPT\n";
    return 1;
#endif
}

int simulate(const Options& o, const mavu::Settings&, int&, [[maybe_unused]] char** argv) {
    mavu::SimulateOptions options;
    if (!o.log_path.empty()) options.log_path = o.log_path;
#ifdef MAVU_WITH_QT
    int qt_argc = 1;
    mavu::shell::QtGui qt(qt_argc, argv);
    if (o.gui) options.mirror = &qt;
#else
    if (o.gui) {
        std::cerr << "mavu: this build has no window (built without Qt); leave out --gui\n";
        return 1;
    }
#endif
    if (o.script == "-") return mavu::simulate(std::cin, "-", std::cout, std::cerr, options);
    std::ifstream in(o.script, std::ios::binary);
    if (!in) {
        std::cerr << "mavu: " << mavu::printable(o.script) << ":0: cannot open the script\n";
        return 2;
    }
    return mavu::simulate(in, o.script, std::cout, std::cerr, options);
}

struct Mode {
    bool (*chosen)(const Options&);
    /// The simulation always runs on the defaults, so that its traces do not depend on the
    /// machine; every other mode but voice training reads the settings first.
    bool reads_settings;
    ModeRun run;
};

// The first mode chosen runs.
const Mode k_modes[] = {
    {[](const Options& o) { return o.train_voice; }, false, train_voice},
    {[](const Options& o) { return o.print_settings; }, true, print_settings},
    {[](const Options& o) { return o.build_model; }, true, build_model},
    {[](const Options& o) { return o.console; }, true, console},
    {[](const Options& o) { return o.script.empty(); }, true, desktop},
    {[](const Options&) { return true; }, false, simulate},
};

}  // namespace

int main(int argc, char** argv) {
    mavu::write_standard_streams_as_bytes();
    CLI::App app{"Mavu, a desktop voice assistant"};
    Options options;
    add_options(app, options);
    CLI11_PARSE(app, argc, argv);

    const Mode& mode = *std::find_if(std::begin(k_modes), std::end(k_modes),
                                     [&](const Mode& m) { return m.chosen(options); });
    // Before anything opens the log file or reads a relative path.
    try {
        mavu::platform::leave_installation_folder(mavu::platform::process_environment);
    } catch (const std::exception& e) {
        std::cerr << "Cannot leave the installation folder for the user's own folder: " << e.what()
                  << "\n";
    }
    mavu::Settings settings;
    if (mode.reads_settings) {
        auto read = read_settings(options);
        if (!read) return 2;
        settings = std::move(*read);
    }
    return mode.run(options, settings, argc, argv);
}
