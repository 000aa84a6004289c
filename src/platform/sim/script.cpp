#include "platform/sim/script.h"

#include <charconv>
#include <cmath>
#include <map>

namespace mavu::sim {
namespace {

using namespace std::chrono;

const std::set<std::string> k_resources = {"loading.png", "Mavu_logo.ico", "Mavu_logo.png",
                                           "microphone.png"};
const std::set<std::string> k_fail_kinds = {"unrecognised", "request", "reset",
                                            "timeout",      "oserror", "other"};
const std::set<std::string> k_geo_fields = {
    "ip", "hostname", "street", "postal", "housenumber", "country", "city", "state", "lat", "lng"};
const std::set<std::string> k_tray_entries = {"Open Mavu", "Info", "Help", "Open Support", "Quit"};

bool parse_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool parse_uint(const std::string& s, unsigned long long& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parse_int(const std::string& s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

std::optional<platform::LocalTime> parse_clock(const std::string& s) {
    int y, mo, d, h, mi, sec;
    char tail;
    if (s.size() != 19 ||
        std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6)
        return std::nullopt;
    if (s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0)
        return std::nullopt;
    return platform::LocalTime{local_days{ymd} + hours{h} + minutes{mi} + seconds{sec}};
}

// Splits "keyword rest" at the first space; the rest is kept exactly (leading spaces too).
std::pair<std::string, std::optional<std::string>> split_keyword(const std::string& line) {
    const auto sp = line.find(' ');
    if (sp == std::string::npos) return {line, std::nullopt};
    return {line.substr(0, sp), line.substr(sp + 1)};
}

std::pair<std::string, std::string> split_word(const std::string& text) {
    const auto sp = text.find(' ');
    if (sp == std::string::npos) return {text, ""};
    return {text.substr(0, sp), text.substr(sp + 1)};
}

class Parser {
  public:
    Script run(std::istream& in) {
        m_script.start.clock = *parse_clock("2024-05-01 09:00:00");
        std::string line;
        while (std::getline(in, line)) {
            ++m_line;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            directive(line);
        }
        if (in.bad()) throw ScriptError(m_line, "cannot read the script");
        return std::move(m_script);
    }

  private:
    [[noreturn]] void fail(const std::string& what) { throw ScriptError(m_line, what); }

    std::string need_text(const std::optional<std::string>& rest, const std::string& kw) {
        if (!rest) fail("'" + kw + "' needs a text");
        return *rest;
    }

    double need_number(const std::string& s, const std::string& what) {
        double v;
        if (!parse_number(s, v)) fail(what + " must be a number, not '" + s + "'");
        return v;
    }

    void start_only(const std::string& kw) {
        if (m_listening)
            fail("'" + kw +
                 "' is a start-up directive and must come before the first hear, fail, mic-fail, "
                 "advance or tray");
    }

    void directive(const std::string& line) {
        auto [kw, rest] = split_keyword(line);
        auto& st = m_script.start;
        Directive d;
        d.line = m_line;
        d.keyword = kw;

        if (kw == "clock") {
            start_only(kw);
            auto t = parse_clock(need_text(rest, kw));
            if (!t) fail("clock needs a date and time as YYYY-MM-DD HH:MM:SS");
            st.clock = *t;
            return;
        }
        if (kw == "seed") {
            start_only(kw);
            if (!parse_uint(need_text(rest, kw), st.seed)) fail("seed needs a whole number");
            return;
        }
        if (kw == "missing") {
            start_only(kw);
            const auto name = need_text(rest, kw);
            if (!k_resources.count(name)) fail("unknown resource file '" + name + "'");
            st.missing.insert(name);
            return;
        }
        if (kw == "session") {
            start_only(kw);
            const auto name = unescape(need_text(rest, kw));
            if (name.empty()) fail("session needs a name");
            st.sessions.push_back(name);
            return;
        }
        if (kw == "file" || kw == "unlistable") {
            start_only(kw);
            const auto path = unescape(need_text(rest, kw));
            if (path.empty() || path[0] != '/') fail(kw + " needs a path that starts with '/'");
            (kw == "file" ? st.files : st.unlistable).push_back(path);
            return;
        }
        if (kw == "profile") {
            start_only(kw);
            const auto path = unescape(need_text(rest, kw));
            if (path == "none")
                st.profile.reset();
            else if (path.empty() || path[0] != '/')
                fail("profile needs a path that starts with '/', or none");
            else
                st.profile = path;
            return;
        }
        if (kw == "discovery") {
            const auto what = need_text(rest, kw);
            if (what == "hold") {
                start_only("discovery hold");
                st.discovery_hold = true;
                return;
            }
            if (what != "release") fail("discovery takes hold or release");
            d.kind = what;
            add(d);
            return;
        }

        if (kw == "hear") {
            d.text = rest ? unescape(*rest) : std::string();
            listening(d);
            return;
        }
        if (kw == "fail") {
            auto [kind, text] = split_word(need_text(rest, kw));
            if (!k_fail_kinds.count(kind)) fail("unknown failure kind '" + kind + "'");
            d.kind = kind;
            d.text = unescape(text);
            listening(d);
            return;
        }
        if (kw == "mic-fail") {
            d.text = unescape(need_text(rest, kw));
            listening(d);
            return;
        }
        if (kw == "advance") {
            d.number = need_number(need_text(rest, kw), "advance's seconds");
            if (d.number < 0) fail("advance needs seconds of 0 or more");
            listening(d);
            return;
        }
        if (kw == "tray") {
            d.text = need_text(rest, kw);
            if (!k_tray_entries.count(d.text)) fail("unknown tray entry '" + d.text + "'");
            listening(d);
            return;
        }
        if (kw == "battery") {
            auto [pct, state] = split_word(need_text(rest, kw));
            if (pct == "none" && state.empty()) {
                d.kind = "none";
            } else {
                int p;
                if (!parse_int(pct, p) || p < 0 || p > 100)
                    fail("battery needs a percentage 0 to 100, or none");
                if (state != "plugged" && state != "unplugged")
                    fail("battery needs plugged or unplugged");
                d.number = p;
                d.kind = state;
            }
            add(d);
            return;
        }
        if (kw == "brightness") {
            int p;
            if (!parse_int(need_text(rest, kw), p) || p < 0 || p > 100)
                fail("brightness needs a percentage 0 to 100");
            d.number = p;
            add(d);
            return;
        }
        if (kw == "endpoint") {
            d.number = need_number(need_text(rest, kw), "endpoint's dB level");
            add(d);
            return;
        }
        if (kw == "wiki") {
            const auto text = unescape(need_text(rest, kw));
            const auto sep = text.find(" || ");
            if (sep == std::string::npos) fail("wiki needs SUMMARY || SENTENCE");
            d.text = text.substr(0, sep);
            d.kind = text.substr(sep + 4);
            add(d);
            return;
        }
        if (kw == "wiki-fail" || kw == "translate" || kw == "translate-fail" || kw == "geo-fail") {
            d.text = unescape(need_text(rest, kw));
            add(d);
            return;
        }
        if (kw == "geo") {
            auto [field, value] = split_word(need_text(rest, kw));
            if (!k_geo_fields.count(field)) fail("unknown geolocation field '" + field + "'");
            d.kind = field;
            d.text = unescape(value);
            add(d);
            return;
        }
        if (kw == "speed") {
            auto [down, up] = split_word(need_text(rest, kw));
            d.number = need_number(down, "speed's download");
            d.number2 = need_number(up, "speed's upload");
            add(d);
            return;
        }
        if (kw == "speed-fail") {
            auto [which, text] = split_word(need_text(rest, kw));
            if (which != "download" && which != "upload")
                fail("speed-fail takes download or upload");
            d.kind = which;
            d.text = unescape(text);
            add(d);
            return;
        }
        if (kw == "exit") {
            int n;
            if (!parse_int(need_text(rest, kw), n)) fail("exit needs a whole number");
            d.number = n;
            add(d);
            return;
        }
        if (kw == "close-window" || kw == "dump") {
            if (rest) fail("'" + kw + "' takes no text");
            add(d);
            return;
        }
        fail("unknown directive '" + kw + "'");
    }

    void listening(const Directive& d) {
        m_listening = true;
        add(d);
    }
    void add(const Directive& d) { m_script.directives.push_back(d); }

    Script m_script;
    int m_line = 0;
    bool m_listening = false;
};

}  // namespace

std::string unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == 't' || n == 'n' || n == '\\') {
                out += n == 't' ? '\t' : n == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

Script parse_script(std::istream& in) {
    return Parser().run(in);
}

}  // namespace mavu::sim
