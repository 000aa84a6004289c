#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "shell/qt/qt_gui.h"
#include "shell/simulate.h"
#ifdef MAVU_WITH_DESKTOP
#include "platform/linux/linux_platform.h"
#include "shell/console.h"
#include "shell/log_file.h"
#include "shell/qt/desktop.h"
#endif

namespace {

#ifdef MAVU_WITH_DESKTOP
// Until the main window exists there is nothing to show on; the window takes over the display.
class NoDisplayYet final : public mavu::platform::StatusDisplay {
  public:
    void show(const std::string&) override {}
    void said(const std::string&) override {}
    void microphone(double) override {}
};

// The assistant on this desktop: window, tray, speech and the other real backends, with phrases
// typed on standard input (there is no speech-to-text backend yet).
[[noreturn]] void run_on_desktop(int& argc, char** argv) {
    // They live until the process ends: the listening thread and the workers use them.
    static mavu::shell::HeldLog backend_log;
    static NoDisplayYet no_display;
    static mavu::TypedPhrases phrases(std::cin);
    static mavu::linux_backend::LinuxPlatform platform(
        {&backend_log, &no_display, &phrases, "/sys", {}, {}, mavu::Settings{}.speed_test_server});
    mavu::shell::run_desktop(argc, argv, platform.services(), {}, &backend_log);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Mavu, a desktop voice assistant"};
    std::string script;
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
    CLI11_PARSE(app, argc, argv);

    if (console) {
#ifdef MAVU_WITH_DESKTOP
        return mavu::run_console(std::cin, std::cout, std::cerr);
#else
        std::cerr << "mavu: this build has no desktop backends (MAVU_WITH_DESKTOP is OFF)\n";
        return 1;
#endif
    }

    if (script.empty()) {
#ifdef MAVU_WITH_DESKTOP
        run_on_desktop(argc, argv);
#else
        std::cerr << "mavu: this build has no desktop backends; use --simulate SCRIPT\n";
        return 1;
#endif
    }
    mavu::SimulateOptions options;
    if (!log_path.empty()) options.log_path = log_path;
    int qt_argc = 1;
    mavu::shell::QtGui qt(qt_argc, argv);
    if (gui) options.mirror = &qt;
    if (script == "-") return mavu::simulate(std::cin, "-", std::cout, std::cerr, options);
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::cerr << "mavu: " << script << ":0: cannot open the script\n";
        return 2;
    }
    return mavu::simulate(in, script, std::cout, std::cerr, options);
}
