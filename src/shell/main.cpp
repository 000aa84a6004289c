#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "shell/qt/qt_gui.h"
#include "shell/simulate.h"
#ifdef MAVU_WITH_DESKTOP
#include "shell/console.h"
#endif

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
        std::cerr << "mavu: use --simulate SCRIPT or --console\n";
        return 1;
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
