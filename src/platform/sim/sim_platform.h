#pragma once
// The simulated backend: recording fakes for every service. Each traces what the assistant
// asks of it in the program's own vocabulary and takes only virtual time.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/script.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

class SimPlatform {
  public:
    SimPlatform(Script script, std::ostream& trace_out);
    ~SimPlatform();

    platform::Platform& services() { return m_platform; }
    SimClock& clock() { return *m_clock; }
    Trace& trace() { return *m_trace; }
    const StartSettings& start() const { return m_start; }

    /// Hooks for the directives that act on parts above the platform. Unset hooks do nothing.
    std::function<std::vector<std::string>()> state_line;  ///< dump: the fields of the state line
    std::function<void(const std::string&)> on_tray;       ///< tray ENTRY
    std::function<void()> on_close_window;                 ///< close-window
    /// The window search's view of the windows above the platform (the main window): hides or
    /// shows them and returns how many carry the title. The console is always found as well.
    std::function<int(bool show)> on_window_search;

    /// When the script has run out, listens wait for directives that inject() brings instead of
    /// ending the run (an interactive run; the clock should be open too).
    void keep_listening();
    /// Hands the listening loop a directive (tray ENTRY, close-window) from another thread, as
    /// if the script held it next. Safe from any thread.
    void inject(Directive directive);

    /// Another logger that receives every line too (the log file).
    void set_log_file(platform::Logger* file) { m_log_file = file; }
    platform::Logger* log_file() const { return m_log_file; }

    struct Impl;

  private:
    StartSettings m_start;
    std::unique_ptr<SimClock> m_clock;
    std::unique_ptr<Trace> m_trace;
    std::unique_ptr<Impl> m_impl;
    platform::Platform m_platform;
    platform::Logger* m_log_file = nullptr;
};

}  // namespace mavu::sim
