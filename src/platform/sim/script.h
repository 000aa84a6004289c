#pragma once
// The --simulate script: one directive a line. Parsing checks every line up front, so a
// malformed script is rejected before anything runs.

#include <istream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace mavu::sim {

/// A malformed script; what() is "LINE: what is wrong".
class ScriptError : public std::runtime_error {
  public:
    ScriptError(int line, const std::string& what)
        : std::runtime_error(std::to_string(line) + ": " + what), m_line(line) {}
    int line() const { return m_line; }

  private:
    int m_line;
};

/// One directive that runs while the assistant listens.
struct Directive {
    int line = 0;
    std::string keyword;  ///< "hear", "fail", "advance", ...
    std::string kind;     ///< fail's KIND, geo's FIELD, speed-fail's measurement, battery's state
    std::string text;     ///< the text argument, escapes resolved
    double number = 0;    ///< advance's seconds, battery's percent, endpoint's dB, ...
    double number2 = 0;   ///< speed's UP
};

/// What the start-up directives set.
struct StartSettings {
    platform::LocalTime clock;
    unsigned long long seed = 1;
    std::set<std::string> missing;
    std::vector<std::string> sessions;
    std::vector<std::string> files;
    std::vector<std::string> unlistable;
    std::optional<std::string> profile = std::string("/Users/user");
    bool discovery_hold = false;
};

struct Script {
    StartSettings start;
    std::vector<Directive> directives;
};

/// Throws ScriptError.
Script parse_script(std::istream& in);

/// Resolves \t, \n and \\ in a directive's text; any other backslash stays as it is.
std::string unescape(const std::string& text);

}  // namespace mavu::sim
