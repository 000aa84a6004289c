/*
 * Each line of the script goes to parse_line, which finds its keyword in k_rows and lets that
 * row's reader turn the rest of the line into a typed directive. Readers report a bad text by
 * throwing std::invalid_argument through wrong(), and parse_line turns that into a ScriptError
 * with the line's number. parse_script then sorts the results by the row's place: start-up
 * directives are applied to the start settings at once, the others are queued in script order. The
 * first Listening directive closes the start-up part for good. Nothing is kept between calls, as
 * the shared tables are constant.
 */
#include "platform/sim/script.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mavu::sim {
namespace {

using namespace std::chrono;
using Text = std::optional<std::string_view>;

// The transparent comparator std::less<> in these sets lets count() take a string_view as it is,
// without building a std::string for each lookup. Names must match exactly, case included.
const std::set<std::string, std::less<>> k_resources = {"loading.png", "Mavu_logo.ico",
                                                        "Mavu_logo.png", "microphone.png"};
const std::set<std::string, std::less<>> k_geo_fields = {
    "ip", "hostname", "street", "postal", "housenumber", "country", "city", "state", "lat", "lng"};
const std::set<std::string, std::less<>> k_tray_entries = {
    "Open Mavu", "Info", "Help", "Open Support", "Train my voice…", "Quit"};

// Readers throw without a line number because they don't know it. The type matters: parse_line
// catches std::invalid_argument alone, so another exception would leave without the number.
[[noreturn]] void wrong(const std::string& what) {
    throw std::invalid_argument(what);
}

// Accepts the text only if the number fills it. For "12x" from_chars stops at the x, so p is not
// end and the result is false. Leading spaces, a leading plus sign and values too large for T fail
// too, as does a minus sign when T is unsigned.
template <typename T>
bool parse_whole(std::string_view s, T& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Finite numbers only: "nan" and "inf" read as numbers but mean nothing here.
double number(std::string_view s, const std::string& what) {
    double v = 0;
    if (!parse_whole(s, v) || !std::isfinite(v))
        wrong(what + " must be a number, not '" + std::string(s) + "'");
    return v;
}

// Gives nothing for a text that is not exactly a valid date and time, and leaves the error message
// to the caller.
std::optional<platform::LocalTime> parse_clock(std::string_view sv) {
    const std::string s(sv);
    int y, mo, d, h, mi, sec;
    char tail;
    // The seventh conversion, tail, is there to fail: exactly 6 means that nothing follows the
    // seconds. "2024-05-01 09:00:0x" has 19 characters but fills tail with the x, gives 7 and is
    // rejected.
    if (s.size() != 19 ||
        std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6)
        return std::nullopt;
    // sscanf skips spaces before a number and takes shorter ones, so the separators are checked by
    // position as well. "2024-5-01  09:00:00" has 19 characters and converts all six numbers, but
    // its s[7] is '0' and not '-'.
    if (s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    // ok() rejects days that the month lacks, such as February 30. The tests below zero are needed
    // because %2d reads "-1" as a number.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0)
        return std::nullopt;
    return platform::LocalTime{local_days{ymd} + hours{h} + minutes{mi} + seconds{sec}};
}

// Splits at the first space only, so further spaces stay in the second part. Both parts are views
// into the caller's text and must not outlive it.
std::pair<std::string_view, std::string_view> split_word(std::string_view text) {
    const auto sp = text.find(' ');
    if (sp == std::string_view::npos) return {text, {}};
    return {text.substr(0, sp), text.substr(sp + 1)};
}

// The text of a directive that needs one; the keyword names it in the error.
std::string_view need(Text text, std::string_view keyword) {
    if (!text) wrong("'" + std::string(keyword) + "' needs a text");
    return *text;
}

// A trailing space counts as a text, since find_row then gives an empty one: "dump" passes and
// "dump " is rejected.
void none(Text text, std::string_view keyword) {
    if (text) wrong("'" + std::string(keyword) + "' takes no text");
}

// The escapes are resolved first, so the check sees the path as it will be stored.
std::string path(Text text, std::string_view keyword) {
    auto p = unescape(need(text, keyword));
    if (p.empty() || p[0] != '/')
        wrong(std::string(keyword) + " needs a path that starts with '/'");
    return p;
}

int percent(std::string_view s, const std::string& what) {
    int p = 0;
    if (!parse_whole(s, p) || p < 0 || p > 100) wrong(what);
    return p;
}

Directive read_clock(Text text) {
    auto t = parse_clock(need(text, "clock"));
    if (!t) wrong("clock needs a date and time as YYYY-MM-DD HH:MM:SS");
    return Clock{*t};
}

// The value is unsigned, so "-1" is rejected and does not wrap round to a huge seed.
Directive read_seed(Text text) {
    Seed s;
    if (!parse_whole(need(text, "seed"), s.value)) wrong("seed needs a whole number");
    return s;
}

// The word none gives a Profile without a path, which clears the default path in StartSettings;
// leaving the directive out keeps that default.
Directive read_profile(Text text) {
    const auto p = unescape(need(text, "profile"));
    if (p == "none") return Profile{std::nullopt};
    if (p.empty() || p[0] != '/') wrong("profile needs a path that starts with '/', or none");
    return Profile{p};
}

Directive read_fail(Text text) {
    static const std::pair<std::string_view, FailKind> kinds[] = {
        {"unrecognised", FailKind::Unrecognised},
        {"request", FailKind::Request},
        {"reset", FailKind::Reset},
        {"timeout", FailKind::Timeout},
        {"oserror", FailKind::OsError},
        {"other", FailKind::Other}};
    // The text after the kind is optional: "fail timeout" gives a Fail with an empty text.
    auto [kind, rest] = split_word(need(text, "fail"));
    for (const auto& [name, k] : kinds)
        if (kind == name) return Fail{k, unescape(rest)};
    wrong("unknown failure kind '" + std::string(kind) + "'");
}

// The cast to a whole number keeps the message short: 1e9 prints as 1000000000, where
// std::to_string of a double would add six decimals.
std::string max_advance() {
    return std::to_string(static_cast<long long>(k_max_advance_seconds));
}

Directive read_advance(Text text) {
    const double s = number(need(text, "advance"), "advance's seconds");
    if (s < 0) wrong("advance needs seconds of 0 or more");
    // The limit itself is allowed. This bounds a single advance; parse_script bounds their sum.
    if (s > k_max_advance_seconds) wrong("advance takes at most " + max_advance() + " seconds");
    return Advance{s};
}

Directive read_battery(Text text) {
    auto [pct, state] = split_word(need(text, "battery"));
    // Only a bare none means no battery. "none plugged" goes on to percent(), which rejects it.
    if (pct == "none" && state.empty()) return Battery{};
    Battery b;
    b.percent = percent(pct, "battery needs a percentage 0 to 100, or none");
    if (state != "plugged" && state != "unplugged") wrong("battery needs plugged or unplugged");
    b.plugged = state == "plugged";
    return b;
}

Directive read_wiki(Text text) {
    const auto t = unescape(need(text, "wiki"));
    // The first separator counts, and its 4 characters are dropped: "A || B || C" gives the
    // summary "A" and the sentence "B || C".
    const auto sep = t.find(" || ");
    if (sep == std::string::npos) wrong("wiki needs SUMMARY || SENTENCE");
    return Wiki{t.substr(0, sep), t.substr(sep + 4)};
}

Directive read_geo(Text text) {
    // A field without a value is accepted and gets an empty one: "geo city" sets city to "".
    auto [field, value] = split_word(need(text, "geo"));
    if (!k_geo_fields.count(field)) wrong("unknown geolocation field '" + std::string(field) + "'");
    return Geo{std::string(field), unescape(value)};
}

Directive read_speed(Text text) {
    // Both numbers are required. With "speed 5e7" the second part is empty, and "speed 1 2 3"
    // leaves "2 3"; number() rejects both.
    auto [down, up] = split_word(need(text, "speed"));
    return Speed{number(down, "speed's download"), number(up, "speed's upload")};
}

Directive read_speed_fail(Text text) {
    auto [which, rest] = split_word(need(text, "speed-fail"));
    if (which != "download" && which != "upload") wrong("speed-fail takes download or upload");
    return SpeedFail{which == "download" ? Measurement::Download : Measurement::Upload,
                     unescape(rest)};
}

// The one table of directives. The Listening rows are listed in the order the start-up error
// names them.
constexpr DirectiveRow k_rows[] = {
    {"clock", Where::StartUp, read_clock},
    {"seed", Where::StartUp, read_seed},
    {"missing", Where::StartUp,
     [](Text t) -> Directive {
         // The name is compared as written, without unescape, unlike the texts of most other
         // directives.
         const auto name = need(t, "missing");
         if (!k_resources.count(name)) wrong("unknown resource file '" + std::string(name) + "'");
         return Missing{std::string(name)};
     }},
    {"session", Where::StartUp,
     [](Text t) -> Directive {
         auto name = unescape(need(t, "session"));
         if (name.empty()) wrong("session needs a name");
         return Session{std::move(name)};
     }},
    {"file", Where::StartUp, [](Text t) -> Directive { return File{path(t, "file")}; }},
    {"unlistable", Where::StartUp,
     [](Text t) -> Directive { return Unlistable{path(t, "unlistable")}; }},
    {"profile", Where::StartUp, read_profile},
    {"discovery hold", Where::StartUp,
     [](Text t) -> Directive {
         none(t, "discovery hold");
         return DiscoveryHold{};
     }},

    {"quiet-start", Where::StartUp,
     [](Text t) -> Directive {
         none(t, "quiet-start");
         return QuietStart{};
     }},

    {"hear", Where::Listening,
     [](Text t) -> Directive { return Hear{t ? unescape(*t) : std::string()}; }},
    {"fail", Where::Listening, read_fail},
    {"mic-fail", Where::Listening,
     [](Text t) -> Directive { return MicFail{unescape(need(t, "mic-fail"))}; }},
    {"advance", Where::Listening, read_advance},
    {"tray", Where::Listening,
     [](Text t) -> Directive {
         const auto entry = need(t, "tray");
         if (!k_tray_entries.count(entry)) wrong("unknown tray entry '" + std::string(entry) + "'");
         return Tray{std::string(entry)};
     }},

    {"battery", Where::Anywhere, read_battery},
    {"brightness", Where::Anywhere,
     [](Text t) -> Directive {
         return Brightness{
             percent(need(t, "brightness"), "brightness needs a percentage 0 to 100")};
     }},
    {"endpoint", Where::Anywhere,
     [](Text t) -> Directive {
         return Endpoint{number(need(t, "endpoint"), "endpoint's dB level")};
     }},
    {"wiki", Where::Anywhere, read_wiki},
    {"wiki-fail", Where::Anywhere,
     [](Text t) -> Directive { return WikiFail{unescape(need(t, "wiki-fail"))}; }},
    {"translate", Where::Anywhere,
     [](Text t) -> Directive { return Translate{unescape(need(t, "translate"))}; }},
    {"translate-fail", Where::Anywhere,
     [](Text t) -> Directive { return TranslateFail{unescape(need(t, "translate-fail"))}; }},
    {"geo", Where::Anywhere, read_geo},
    {"geo-fail", Where::Anywhere,
     [](Text t) -> Directive { return GeoFail{unescape(need(t, "geo-fail"))}; }},
    {"speed", Where::Anywhere, read_speed},
    {"speed-fail", Where::Anywhere, read_speed_fail},
    {"exit", Where::Anywhere,
     [](Text t) -> Directive {
         Exit e;
         if (!parse_whole(need(t, "exit"), e.status)) wrong("exit needs a whole number");
         return e;
     }},
    {"close-window", Where::Anywhere,
     [](Text t) -> Directive {
         none(t, "close-window");
         return CloseWindow{};
     }},
    {"discovery release", Where::Anywhere,
     [](Text t) -> Directive {
         none(t, "discovery release");
         return DiscoveryRelease{};
     }},
    {"dump", Where::Anywhere,
     [](Text t) -> Directive {
         none(t, "dump");
         return Dump{};
     }},
};

// The row whose keyword the line starts with (a keyword of two words wins over its first
// word), and the text after it.
std::pair<const DirectiveRow*, Text> find_row(std::string_view line) {
    const DirectiveRow* best = nullptr;
    Text text;
    for (const auto& row : k_rows) {
        const auto& kw = row.keyword;
        if (line.substr(0, kw.size()) != kw) continue;
        // The keyword must end at a space or at the end of the line. Without this, "speed-fail
        // upload x" would also match the row for speed.
        if (line.size() != kw.size() && line[kw.size()] != ' ') continue;
        if (best && best->keyword.size() >= kw.size()) continue;
        best = &row;
        // A keyword alone gives no text, while a keyword and a space give an empty text. need()
        // and none() rely on this difference.
        text = line.size() == kw.size() ? Text{} : Text{line.substr(kw.size() + 1)};
    }
    return {best, text};
}

// "a, b or c"
std::string one_of(const std::vector<std::string_view>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
        out += words[i];
    }
    return out;
}

// For a line that names no row: keywords of two words that share its first word are offered.
[[noreturn]] void unknown(std::string_view line) {
    // For "discovery" or "discovery now" the choices are hold and release, so the error reads
    // "discovery takes hold or release". A first word that no two-word keyword shares is reported
    // as unknown.
    const auto word = split_word(line).first;
    std::vector<std::string_view> choices;
    for (const auto& row : k_rows) {
        auto [first, second] = split_word(row.keyword);
        if (first == word && !second.empty()) choices.push_back(second);
    }
    if (choices.empty()) wrong("unknown directive '" + std::string(word) + "'");
    wrong(std::string(word) + " takes " + one_of(choices));
}

// Built from the table, so a new Listening row shows up in the error by itself. With the present
// rows it reads "hear, fail, mic-fail, advance or tray".
std::string listening_keywords() {
    std::vector<std::string_view> kws;
    for (const auto& row : k_rows)
        if (row.where == Where::Listening) kws.push_back(row.keyword);
    return one_of(kws);
}

// What each start-up directive sets; the others never reach here.
struct StartSetter {
    StartSettings& s;
    void operator()(const Clock& d) const { s.clock = d.time; }
    void operator()(const Seed& d) const { s.seed = d.value; }
    void operator()(const Missing& d) const { s.missing.insert(d.name); }
    void operator()(const Session& d) const { s.sessions.push_back(d.name); }
    void operator()(const File& d) const { s.files.push_back(d.path); }
    void operator()(const Unlistable& d) const { s.unlistable.push_back(d.path); }
    void operator()(const Profile& d) const { s.profile = d.path; }
    void operator()(const DiscoveryHold&) const { s.discovery_hold = true; }
    void operator()(const QuietStart&) const { s.quiet_start = true; }
    // The exact overloads above win over this one, so it catches a StartUp row added to the table
    // without a setter here. Repeated directives follow the setters: a second clock replaces the
    // first, while a second session is added to the list.
    void operator()(const auto&) const {
        throw std::logic_error("a start-up row whose directive sets nothing");
    }
};

// The line's row and directive; errors carry the line's number.
std::pair<const DirectiveRow*, Directive> parse_line(std::string_view text, int line) {
    try {
        auto [row, rest] = find_row(text);
        if (!row) unknown(text);
        return {row, row->parse(rest)};
    } catch (const std::invalid_argument& e) {
        throw ScriptError(line, e.what());
    }
}

}  // namespace

std::span<const DirectiveRow> directive_table() {
    return k_rows;
}

Directive parse_directive(std::string_view text, int line) {
    return parse_line(text, line).second;
}

Script parse_script(std::istream& in) {
    Script script;
    // The clock used when the script sets none. The literal is a valid date, so the optional can
    // be dereferenced without a test.
    script.start.clock = *parse_clock("2024-05-01 09:00:00");
    bool listening = false;
    int number = 0;
    double advanced = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a Windows line ending in place; it would otherwise
        // become part of the directive's text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a '#' in the first column makes a comment. Spaces are not trimmed, so a line of one
        // space is an error, and "hear a # b" keeps its whole text.
        if (line.empty() || line[0] == '#') continue;
        auto [row, directive] = parse_line(line, number);
        switch (row->where) {
            case Where::StartUp:
                if (listening)
                    throw ScriptError(number, "'" + std::string(row->keyword) +
                                                  "' is a start-up directive and must come "
                                                  "before the first " +
                                                  listening_keywords());
                std::visit(StartSetter{script.start}, directive);
                // Continues the while loop, not the switch, which keeps start-up directives out of
                // script.directives.
                continue;
            case Where::Listening:
                listening = true;
                break;
            case Where::Anywhere:
                // Leaves listening as it is, so a battery line may stand before a clock line. It
                // is still queued and not applied to the start settings.
                break;
        }
        if (const auto* a = std::get_if<Advance>(&directive)) {
            // Each advance is in range; together they must be too.
            advanced += a->seconds;
            // Two advances of 6e8 seconds each pass read_advance, but the second brings the sum to
            // 1.2e9 and is rejected with its own line number.
            if (advanced > k_max_advance_seconds)
                throw ScriptError(number, "the script's advances add up to more than " +
                                              max_advance() + " seconds");
        }
        script.directives.push_back(std::move(directive));
    }
    // The loop ends alike at the end of the input and on a read error; bad() tells them apart, so
    // a script cut short by an error is not taken as complete.
    if (in.bad()) throw ScriptError(number, "cannot read the script");
    return script;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == 't' || n == 'n' || n == '\\') {
                out += n == 't' ? '\t' : n == 'n' ? '\n' : '\\';
                // Skips the character just used, so that an escaped backslash cannot start another
                // escape: \\n gives a backslash and the letter n, not a line break.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace mavu::sim
