#pragma once
// The --simulate script: one directive a line, each read into a typed directive by one table of
// keywords (script.cpp). Parsing checks every line up front, so a malformed script is rejected
// before anything runs.

#include <istream>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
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

// Start-up directives: they describe the world the assistant starts in.

/// clock YYYY-MM-DD HH:MM:SS
struct Clock {
    platform::LocalTime time;
    bool operator==(const Clock&) const = default;
};
/// seed N
struct Seed {
    unsigned long long value = 1;
    bool operator==(const Seed&) const = default;
};
/// missing NAME: one of the resource files is absent.
struct Missing {
    std::string name;
    bool operator==(const Missing&) const = default;
};
/// session NAME: an application audio session present at start-up ("self" is the assistant's).
struct Session {
    std::string name;
    bool operator==(const Session&) const = default;
};
/// file PATH: a file on the simulated drive.
struct File {
    std::string path;
    bool operator==(const File&) const = default;
};
/// unlistable PATH: a folder that cannot be listed.
struct Unlistable {
    std::string path;
    bool operator==(const Unlistable&) const = default;
};
/// profile PATH, or profile none (nothing: the variable is unset).
struct Profile {
    std::optional<std::string> path;
    bool operator==(const Profile&) const = default;
};
/// discovery hold
struct DiscoveryHold {
    bool operator==(const DiscoveryHold&) const = default;
};

/// quiet-start: the trace leaves out the start-up and begins at the first listen.
struct QuietStart {
    bool operator==(const QuietStart&) const = default;
};

// Directives the listening loop takes while it listens.

/// hear TEXT
struct Hear {
    std::string text;
    bool operator==(const Hear&) const = default;
};
/// How the recogniser fails: the error kinds the listening loop tells apart.
enum class FailKind { Unrecognised, Request, Reset, Timeout, OsError, Other };
/// fail KIND TEXT
struct Fail {
    FailKind kind = FailKind::Other;
    std::string text;
    bool operator==(const Fail&) const = default;
};
/// mic-fail TEXT
struct MicFail {
    std::string text;
    bool operator==(const MicFail&) const = default;
};
/// advance SECONDS
struct Advance {
    double seconds = 0;
    bool operator==(const Advance&) const = default;
};
/// battery PERCENT plugged|unplugged, or battery none (no percent: no battery).
struct Battery {
    std::optional<int> percent;
    bool plugged = false;
    bool operator==(const Battery&) const = default;
};
/// brightness PERCENT
struct Brightness {
    int percent = 50;
    bool operator==(const Brightness&) const = default;
};
/// endpoint DB
struct Endpoint {
    double db = 0;
    bool operator==(const Endpoint&) const = default;
};
/// wiki SUMMARY || SENTENCE
struct Wiki {
    std::string summary;
    std::string sentence;
    bool operator==(const Wiki&) const = default;
};
/// wiki-fail TEXT
struct WikiFail {
    std::string text;
    bool operator==(const WikiFail&) const = default;
};
/// translate TEXT
struct Translate {
    std::string text;
    bool operator==(const Translate&) const = default;
};
/// translate-fail TEXT
struct TranslateFail {
    std::string text;
    bool operator==(const TranslateFail&) const = default;
};
/// geo FIELD VALUE
struct Geo {
    std::string field;
    std::string value;
    bool operator==(const Geo&) const = default;
};
/// geo-fail TEXT
struct GeoFail {
    std::string text;
    bool operator==(const GeoFail&) const = default;
};
/// speed DOWN UP, in bits per second.
struct Speed {
    double down = 0;
    double up = 0;
    bool operator==(const Speed&) const = default;
};
enum class Measurement { Download, Upload };
/// speed-fail download|upload TEXT
struct SpeedFail {
    Measurement which = Measurement::Download;
    std::string text;
    bool operator==(const SpeedFail&) const = default;
};
/// exit N
struct Exit {
    int status = 0;
    bool operator==(const Exit&) const = default;
};
/// tray ENTRY
struct Tray {
    std::string entry;
    bool operator==(const Tray&) const = default;
};
/// close-window
struct CloseWindow {
    bool operator==(const CloseWindow&) const = default;
};
/// discovery release
struct DiscoveryRelease {
    bool operator==(const DiscoveryRelease&) const = default;
};
/// dump
struct Dump {
    bool operator==(const Dump&) const = default;
};

using Directive =
    std::variant<Clock, Seed, Missing, Session, File, Unlistable, Profile, DiscoveryHold,
                 QuietStart, Hear, Fail, MicFail, Advance, Battery, Brightness, Endpoint, Wiki,
                 WikiFail, Translate, TranslateFail, Geo, GeoFail, Speed, SpeedFail, Exit, Tray,
                 CloseWindow, DiscoveryRelease, Dump>;

/// Where in a script a directive may stand.
enum class Where {
    StartUp,   ///< only before the first Listening directive
    Anywhere,  ///< anywhere
    Listening  ///< anywhere; the first one ends the start-up part
};

/// The most virtual time a script's advances may let pass, in all: some 31 years, far beyond
/// any timer, alarm or reminder, and far inside what the virtual clock can count.
inline constexpr double k_max_advance_seconds = 1e9;

/// One row of the directive table: a line is "KEYWORD" or "KEYWORD TEXT"; parse gets the TEXT
/// (nothing when the line is the keyword alone) and throws std::invalid_argument with what is
/// wrong.
struct DirectiveRow {
    std::string_view keyword;
    Where where;
    Directive (*parse)(std::optional<std::string_view> text);
};

/// Every directive there is, one row each.
std::span<const DirectiveRow> directive_table();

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
    bool quiet_start = false;
};

struct Script {
    StartSettings start;
    /// The directives after start-up, in script order (no start-up kinds among them).
    std::vector<Directive> directives;
};

/// Reads one line (not blank, not a comment) into its directive; line is the number a
/// ScriptError carries. Checks the line alone, not its place in the script.
Directive parse_directive(std::string_view text, int line = 1);

/// Throws ScriptError.
Script parse_script(std::istream& in);

/// Resolves \t, \n and \\ in a directive's text; any other backslash stays as it is.
std::string unescape(std::string_view text);

}  // namespace mavu::sim
