#pragma once
// Helpers of the audio component tests, which run against a real PulseAudio daemon started by
// scripts/with_pulseaudio.sh: a second program that plays, a recorder of what reaches the
// default sink, and bounded waits.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/audio.h"
#include "platform/platform.h"

namespace mavu::test {

/// Polls cond every 20 ms until it holds or the time is up; returns whether it held.
bool wait_until(const std::function<bool()>& cond,
                std::chrono::milliseconds limit = std::chrono::seconds(5));

/// The sessions the backend lists once the named program is among them (waiting up to 5 s);
/// nothing when it never shows.
std::optional<std::vector<platform::AudioSession>> sessions_once_listed(
    platform::AudioSessions& sessions, const std::string& program);

/// The services the core's speech output uses: the real audio backends, the clock and the log.
platform::Platform audio_platform(const linux_backend::AudioBackends& backends,
                                  platform::Clock& clock, platform::Logger& log);

/// A program started with an argument vector (never a shell), with extra environment entries.
/// The destructor ends it by its process id (SIGTERM) and reaps it.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& extra_env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    /// Ends the program now and waits for it.
    void stop();

  private:
    pid_t m_pid = -1;
};

/// Runs a program found along PATH with the argument vector (never a shell) and waits for it;
/// returns its exit status, or -1 when it could not be started or was ended by a signal.
int run_program(const std::vector<std::string>& argv);

/// The command line of the tone player built beside the tests: it plays to the default sink
/// (or to PULSE_SINK when that is in its environment) for the given seconds; with reconnect it
/// plays on after a restart of the server, on the restarted one.
std::vector<std::string> tone_player_argv(double seconds, int channels = 1, bool reconnect = false);

/// A private daemon of the test's own (scripts/pulse_daemon.sh, the one with_pulseaudio.sh
/// runs, or the script named by MAVU_SOUND_DAEMON with the same contract, such as
/// scripts/pipewire_daemon.sh) that can be stopped and started again on the same socket and
/// state, as a user's sound server is restarted. Construction points this process's
/// PULSE_SERVER (and XDG_RUNTIME_DIR) at it, for the connections made after it and the
/// programs started after it.
class PulseDaemon {
  public:
    PulseDaemon();
    ~PulseDaemon();
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    /// Starts the daemon and waits until it answers, with "mavu_speakers" the default sink.
    /// Throws when it does not come up within 10 s.
    void start();
    /// Ends the daemon (SIGTERM) and waits for it.
    void stop();

  private:
    std::string m_dir;
    std::unique_ptr<ChildProcess> m_daemon;
};

/// Records the default sink's monitor (what the sink plays), mono, k_record_rate samples a
/// second, from construction until stop. While it records, the null sink plays with a short
/// latency (it otherwise renders up to 2 s ahead while idle, which delays what starts playing).
class MonitorRecorder {
  public:
    static constexpr unsigned k_record_rate = 16000;

    MonitorRecorder();
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    /// Samples recorded so far.
    std::size_t recorded();
    /// The samples from index first on, as recorded so far.
    std::vector<std::int16_t> since(std::size_t first);
    /// Stops recording. Throws when the recording failed.
    void stop();

  private:
    void run();

    void* m_stream = nullptr;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::int16_t> m_samples;
    std::string m_error;
    std::thread m_thread;
};

/// The largest magnitude among samples [begin, end).
int peak(const std::vector<std::int16_t>& samples, std::size_t begin = 0,
         std::size_t end = SIZE_MAX);
/// Root mean square of samples [begin, end).
double rms(const std::vector<std::int16_t>& samples, std::size_t begin = 0,
           std::size_t end = SIZE_MAX);
/// Index of the first and one past the last sample louder than threshold; {0, 0} for none.
std::pair<std::size_t, std::size_t> loud_span(const std::vector<std::int16_t>& samples,
                                              int threshold);

/// Raw channel volumes as PulseAudio keeps them, through a connection of the test's own (not
/// through the backends under test).
std::vector<std::uint32_t> sink_input_volume(std::uint32_t index);
std::vector<std::uint32_t> default_sink_volume();
/// Sets a sink input's channels to the given raw volumes.
void set_sink_input_volume(std::uint32_t index, const std::vector<std::uint32_t>& channels);
/// The number of sink inputs on every sink.
int sink_input_count();
/// Makes the named sink the default one.
void set_default_sink(const std::string& name);
/// Ends the server's connections of the clients of this process with the given name.
void kill_own_clients(const std::string& client_name);
/// Whether the sink input plays to the default sink now. On PipeWire a new stream is listed a
/// moment before the session manager links it to a sink.
bool plays_on_default_sink(std::uint32_t index);
/// The indexes of the sink inputs that the process plays.
std::vector<std::uint32_t> sink_inputs_of(pid_t pid);
/// Sets the default sink's channels to the given raw volumes.
void set_default_sink_volume(const std::vector<std::uint32_t>& channels);

}  // namespace mavu::test
