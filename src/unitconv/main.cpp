// unitconv: converts the expression given as arguments (joined by single spaces) and prints the
// answer. Without arguments it prints its usage text. Exit status: 0 for an answer or the usage
// text, 1 when the expression gives no answer, 2 for a malformed command line.

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "base/standard_streams.h"
#include "unitconv/request_text.h"
#include "unitconv/unitconv.h"

namespace {

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) {
        if (&w != &words.front()) out += ' ';
        out += w;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    mavu::write_standard_streams_as_bytes();
    CLI::App app{"Converts an amount between units of measure"};
    bool debug = false;
    std::vector<std::string> words;
    app.add_flag("--debug", debug, "Trace each step of the conversion on standard error");
    app.add_option("expression", words, "The request, for example: 42 km to miles");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    if (words.empty()) {
        std::cout << mavu::unitconv::USAGE;
        return 0;
    }
    mavu::unitconv::Hooks hooks;
    if (debug) {
        hooks.trace = [](std::string_view line) { std::cerr << "DEBUG:unitconv:" << line << '\n'; };
    }
    const std::string expression = joined(words);
    const auto answer = mavu::unitconv::convert(expression, hooks);
    if (!answer) {
        std::cerr << "unitconv: no conversion found for " << mavu::unitconv::quoted(expression)
                  << '\n';
        return 1;
    }
    std::cout << *answer << '\n';
    return 0;
}
