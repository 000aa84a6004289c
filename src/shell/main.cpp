#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "shell/simulate.h"

int main(int argc, char** argv) {
    CLI::App app{"Mavu, a desktop voice assistant"};
    std::string script;
    app.add_option("--simulate", script,
                   "Run on the simulated platform from SCRIPT (- for standard input) and print "
                   "the trace");
    CLI11_PARSE(app, argc, argv);

    if (script.empty()) {
        std::cerr
            << "mavu: this build runs only on the simulated platform; use --simulate SCRIPT\n";
        return 1;
    }
    if (script == "-") return mavu::simulate(std::cin, "-", std::cout, std::cerr);
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::cerr << "mavu: " << script << ":0: cannot open the script\n";
        return 2;
    }
    return mavu::simulate(in, script, std::cout, std::cerr);
}
