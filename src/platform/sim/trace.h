#pragma once
// The simulation's trace: one line per event, virtual time first, fields tab-separated.

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace mavu::sim {

class SimClock;

class Trace {
  public:
    Trace(std::ostream& out, const SimClock& clock) : m_out(out), m_clock(clock) {}
    /// Writes "<time>\t<kind>\t<field>\t..." with every field escaped.
    void line(std::string_view kind, const std::vector<std::string>& fields = {});

    /// While quiet, lines are dropped.
    void set_quiet(bool quiet);

    /// Backslash, tab, line break and carriage return written as \\, \t, \n, \r.
    static std::string escape(std::string_view text);
    /// Virtual microseconds as seconds with three decimals ("12.345").
    static std::string seconds(long long us);
    /// A volume with two decimals ("0.75"), a dB level with four ("-8.4258").
    static std::string fixed(double value, int decimals);

  private:
    std::ostream& m_out;
    const SimClock& m_clock;
    std::mutex m_mutex;
    bool m_quiet = false;
};

}  // namespace mavu::sim
