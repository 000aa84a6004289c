/*
 * Turns the command line into one way of running and returns its exit code. The ways are tested in
 * a fixed order: voice training, printing the settings, building the language model, the console,
 * the desktop window and last the simulation, so the earlier one wins where two may be given
 * together. Voice training is settled before any settings are read. The others, save a plain
 * simulation, first load the settings, register their keys for masking and lay the command line's
 * choices over them. The desktop way never comes back: it ends the process itself.
 */
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>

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

}  // namespace

int main(int argc, char** argv) {
    // Comes first so that it also covers the help and error texts that the parser prints.
    mavu::write_standard_streams_as_bytes();
    CLI::App app{"Mavu, a desktop voice assistant"};
    std::string script;
    // An empty script is how the code below tells that no simulation was asked for.
    app.add_option("--simulate", script,
                   "Run on the simulated platform from SCRIPT (- for standard input) and print "
                   "the trace");
    bool gui = false;
    app.add_flag("--gui", gui,
                 "With --simulate: also show the real window, splash screen and tray icon, on "
                 "real time; after the script the run goes on until the tray's Quit");
    std::string log_path;
    app.add_option("--log", log_path, "With --simulate: the log file (default mavu_logs.log)");
    bool console = false;
    app.add_flag("--console", console,
                 "Run on this desktop with lines typed on standard input in place of the "
                 "microphone")
        ->excludes("--simulate");
    bool print_settings = false;
    // Not excluded with --simulate: given both, the settings are loaded and printed and the script
    // is not run.
    app.add_flag("--print-settings", print_settings,
                 "Print the settings in force (from the settings file, API keys also from "
                 "MAVU_<KEY> variables) with keys masked, and end");
    std::string recogniser;
    // Stays empty when the option is absent, which leaves the settings file's choice in force; a
    // word outside the list ends the program at parsing.
    app.add_option("--recogniser", recogniser,
                   "Where phrases come from: offline (the microphone, recognised on this "
                   "machine; the default), online (the microphone and a transcription "
                   "service) or typed (lines on standard input; the default of --console)")
        ->check(CLI::IsMember({"offline", "online", "typed"}))
        ->excludes("--simulate");
    bool build_model = false;
    app.add_flag("--build-language-model", build_model,
                 "Build the offline recogniser's command language model from the rule lists "
                 "into the cache folder (~/.cache/mavu on Linux, %LOCALAPPDATA%\\Mavu on "
                 "Windows) and exit")
        ->excludes("--simulate");
    bool train_voice = false;
    // The option is kept because --print-prompts and --from-folder need it: either one without
    // --train-voice is a parse error.
    auto* train = app.add_flag("--train-voice", train_voice,
                               "Train the offline recogniser on your voice: read its prompts "
                               "into the microphone (or give --from-folder) and exit")
                      ->excludes("--simulate");
    bool print_prompts = false;
    app.add_flag("--print-prompts", print_prompts,
                 "With --train-voice: print each prompt's WAV file name, a tab and its "
                 "sentence, and exit")
        ->needs(train);
    std::string from_folder;
    app.add_option("--from-folder", from_folder,
                   "With --train-voice: the folder holding the recordings of the prompts (WAV, "
                   "any sample rate, mono or stereo)")
        ->needs(train);
    std::string voice_profile;
    app.add_option("--voice-profile", voice_profile,
                   "default (the voice profile --train-voice saved, when there is one) or none "
                   "(the general model alone)")
        ->check(CLI::IsMember({"default", "none"}))
        ->excludes("--simulate");
    // This macro returns from main by itself, after --help as well as after a parse error, so the
    // code below sees only accepted combinations.
    CLI11_PARSE(app, argc, argv);

    // Every path in this block returns, so training works even when the settings file cannot be
    // read.
    if (train_voice) {
#ifdef MAVU_WITH_DESKTOP
        // Tested before the folder, so with both options the prompts are printed and no recording
        // is read.
        if (print_prompts) {
            mavu::print_training_prompts(std::cout);
            return 0;
        }
        if (!from_folder.empty())
            return mavu::train_voice_from_folder(from_folder, std::cout, std::cerr);
        // Covers opening the microphone as well as the training: a failure in either ends with the
        // hint to use recordings.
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
        std::cerr << "mavu: this build has no desktop backends (MAVU_WITH_DESKTOP is OFF)\n";
        return 1;
#endif
    }

    // The simulation always runs on the defaults, so that its traces do not depend on the
    // machine; the real program starts only on settings that could all be read.
    mavu::Settings settings;
    // With only --simulate this block is skipped and settings keeps its defaults; adding
    // --print-settings makes it run all the same.
    if (print_settings || script.empty()) {
        const mavu::EnvLookup env = mavu::platform::process_environment;
        try {
            settings = mavu::load_settings(env);
        } catch (const mavu::SettingsError& e) {
            std::cerr << "mavu: " << mavu::printable(mavu::secrets::masked(e.what())) << "\n";
            // 2 stands for input that could not be read, the settings here and the script at the
            // end; 1 for a build without the wanted part or a microphone run that threw.
            return 2;
        }
        // From here on no log line, terminal line or error shows a configured key.
        mavu::keep_secrets(settings);
        // Applied after loading, so the command line beats the file, and before printing, so
        // --print-settings shows the result: "offline" in the file with --recogniser typed gives
        // "typed".
        if (!recogniser.empty()) settings.recogniser = recogniser;
        if (!voice_profile.empty()) settings.voice_profile = voice_profile;
        if (print_settings) {
            const std::string path = mavu::settings_file_path(env);
            std::cout << "# settings file: " << (path.empty() ? "(no home folder)" : path) << "\n"
                      << mavu::settings_text(settings);
            return 0;
        }
    }

#ifdef MAVU_WITH_DESKTOP
    // Excluded with --simulate, so the settings have been loaded by now, and a settings file that
    // cannot be read stops the build too.
    if (build_model) return mavu::build_language_model(std::cout, std::cerr);
#endif

    if (console) {
#ifdef MAVU_WITH_DESKTOP
        mavu::ConsoleOptions console_options;
        console_options.settings = settings;
        // Tests the option and not settings.recogniser: a recogniser named only in the settings
        // file is not made here.
        if (recogniser.empty())
            return mavu::run_console(std::cin, std::cout, std::cerr, console_options);
        // Until the console's log file is open, problems go to a log held for later.
        static mavu::shell::HeldLog held;
        // Declared after held, so it is destroyed before the log it was given.
        static const auto chosen = mavu::make_recogniser(settings, std::cin, std::cerr, held);
        console_options.recogniser = chosen.get();
        return mavu::run_console(std::cin, std::cout, std::cerr, console_options);
#else
        std::cerr << "mavu: this build has no desktop backends (MAVU_WITH_DESKTOP is OFF)\n";
        return 1;
#endif
    }

    if (script.empty()) {
#if defined(MAVU_WITH_DESKTOP) && defined(MAVU_WITH_QT)
        // Needs no return after it, as the function is marked noreturn.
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
    mavu::SimulateOptions options;
    if (!log_path.empty()) options.log_path = log_path;
#ifdef MAVU_WITH_QT
    // Qt is shown the program name alone, so it does not try to read this program's options. QtGui
    // keeps a reference to the count, which therefore has to outlive it. Constructing QtGui makes
    // no QApplication yet, so a simulation without --gui needs no display.
    int qt_argc = 1;
    mavu::shell::QtGui qt(qt_argc, argv);
    if (gui) options.mirror = &qt;
#else
    if (gui) {
        std::cerr << "mavu: this build has no window (built without Qt); leave out --gui\n";
        return 1;
    }
#endif
    if (script == "-") return mavu::simulate(std::cin, "-", std::cout, std::cerr, options);
    // Binary, so the script's line ends reach the simulation unchanged on Windows too.
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::cerr << "mavu: " << script << ":0: cannot open the script\n";
        return 2;
    }
    return mavu::simulate(in, script, std::cout, std::cerr, options);
}
