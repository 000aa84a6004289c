/*
 * Formats events as text lines and writes them to the stream one whole line at a time, so lines
 * from several threads do not mix.
 */
#include "platform/sim/trace.h"

#include <cmath>
#include <cstdio>

#include "platform/sim/sim_clock.h"

namespace mavu::sim {

std::string Trace::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // The backslash is escaped too, so a real tab and a typed backslash followed by t stay
        // distinct.
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string Trace::seconds(long long us) {
    // Cuts off the rest below a millisecond rather than rounding: 12345999 us gives "12.345".
    const long long ms = us / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%03lld", ms / 1000, ms % 1000);
    return buf;
}

std::string Trace::fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // A tiny negative value rounds to a negative zero: -0.001 with two decimals prints "-0.00",
    // which becomes "0.00". A value such as "-0.05" keeps its sign.
    if (s.rfind("-0.", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

void Trace::set_quiet(bool quiet) {
    std::lock_guard lock(m_mutex);
    m_quiet = quiet;
}

void Trace::line(std::string_view kind, const std::vector<std::string>& fields) {
    std::string text = seconds(m_clock.elapsed_us());
    text += '\t';
    text += kind;
    for (const auto& f : fields) {
        text += '\t';
        text += escape(f);
    }
    text += '\n';
    // The lock covers both the quiet flag and the write; the text, with its time, is built before
    // it.
    std::lock_guard lock(m_mutex);
    if (m_quiet) return;
    m_out << text;
    // Flushed per line, so the lines so far are handed on even if the run ends abruptly.
    m_out.flush();
}

}  // namespace mavu::sim
