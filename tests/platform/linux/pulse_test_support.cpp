/*
 * Gives audio tests a sound server of their own, child processes that play tones, a recorder of
 * what the default sink plays, and a second view of streams and volumes taken straight from the
 * server. PulseDaemon comes first: its constructor points this process's environment at a private
 * socket, which later connections, recorders and child processes then use. Queries and changes run
 * through one connection that is made at first use; libpulse callbacks write their answers through
 * the userdata pointer into a local of the calling function. Recording happens on a thread that
 * shares its samples and its error text with the test under a lock.
 */
#include "pulse_test_support.h"

#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/linux/pulse_connection.h"

// POSIX leaves this declaration to the program that uses it.
extern char** environ;

namespace mavu::test {

// Polls about every 20 ms. The check after the loop means that cond runs at least once, even with
// a zero limit, and that a condition which came true during the last sleep still counts. A slow
// cond is not interrupted, so the wait can exceed the limit, and an exception from cond ends it.
bool wait_until(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return cond();
}

// Starts argv[0] without a search along PATH, so it has to be a path; run_program() is the one
// that searches. The child gets this process's environment as it is now, including what
// PulseDaemon has set, plus extra_env.
ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& extra_env) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    for (const auto& [name, value] : extra_env) env_text.push_back(name + "=" + value);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The pointers are taken once env_text is complete: a growing vector moves its strings, and a
    // short string keeps its text inside itself, so earlier pointers would dangle.
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    if (posix_spawn(&m_pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

ChildProcess::~ChildProcess() {
    stop();
}

// Asks the program to end and then waits for it without a limit, so a program that ignores SIGTERM
// blocks the test. The wait also reaps a child that ended by itself; until then its pid cannot be
// reused, so the signal reaches no other process. Setting m_pid to -1 makes a second call, such as
// the destructor's, do nothing.
void ChildProcess::stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

// Searches PATH and shares the test's own output streams. The result is the exit status, 0 to 255,
// so "false" gives 1; -1 stands for a program that was not started or was ended by a signal.
int run_program(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The numbers travel as text: (120, 1, true) gives the player's path, "120.000000", "1" and
// "reconnect".
std::vector<std::string> tone_player_argv(double seconds, int channels, bool reconnect) {
    std::vector<std::string> argv{MAVU_TONE_PLAYER, std::to_string(seconds),
                                  std::to_string(channels)};
    if (reconnect) argv.emplace_back("reconnect");
    return argv;
}

// Returns the whole list from the poll in which the program first showed up, other programs'
// sessions included. No value means that it did not appear within wait_until's default limit; an
// exception from list() passes through.
std::optional<std::vector<platform::AudioSession>> sessions_once_listed(
    platform::AudioSessions& sessions, const std::string& program) {
    std::vector<platform::AudioSession> listed;
    const bool shown = wait_until([&] {
        listed = sessions.list();
        return std::any_of(listed.begin(), listed.end(),
                           [&](const auto& s) { return s.name == program; });
    });
    if (!shown) return std::nullopt;
    return listed;
}

// The result borrows everything through raw pointers, so backends, clock and log must outlive it
// and whatever is built on it.
platform::Platform audio_platform(const linux_backend::AudioBackends& backends,
                                  platform::Clock& clock, platform::Logger& log) {
    platform::Platform os;
    os.clock = &clock;
    os.log = &log;
    os.speech = backends.speech.get();
    os.sessions = backends.sessions.get();
    os.endpoint = backends.endpoint.get();
    return os;
}

namespace {

// Runs a program along PATH with its output thrown away; its exit status, or -1.
int run_quietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirections take place in the child alone; the test's own output stays where it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A program ended by a signal has no exit status, so it counts as -1, like one that could not
    // be started.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

namespace {

void on_sink_name(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    // The info belongs to libpulse and ends with the callback, so the name is copied. The call
    // that ends a list has eol set and carries no entry.
    if (!eol && info && info->name) *static_cast<std::string*>(userdata) = info->name;
}

// The default sink as a client connecting now sees it. PipeWire's session manager makes the
// chosen sink the default a moment after it is chosen, and a client that connected in between
// may see no default sink for many seconds.
std::string default_sink_seen_afresh() {
    // Connecting can throw while the server is still coming up. It is caught here because
    // wait_until() lets exceptions through, and the first one would end the polling in
    // PulseDaemon::start().
    try {
        auto probe = linux_backend::PulseConnection::connect("Mavu test probe");
        std::string name;
        probe->run([&](pa_context* c) {
            return pa_context_get_sink_info_by_name(c, "@DEFAULT_SINK@", on_sink_name, &name);
        });
        return name;
    } catch (const std::runtime_error&) {
        return "";
    }
}

}  // namespace

// If start() throws, the destructor does not run: m_daemon still ends its process, but the folder
// stays, and with it the log that the error message names.
PulseDaemon::PulseDaemon() {
    std::string pattern = std::filesystem::temp_directory_path() / "mavu-pulse.XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the daemon");
    m_dir = pattern;
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + m_dir + "/native").c_str(), 1);
    // libpulse would take a sink named here for new streams in place of the server's default, and
    // the recorder on the default monitor would miss them.
    unsetenv("PULSE_SINK");
    start();
}

// The server is ended before its folder is removed, as it may still write its log and socket
// there. The error_code form keeps a failed removal from throwing out of a destructor.
PulseDaemon::~PulseDaemon() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

// Also serves as a restart: a running server is ended and reaped before the next one starts in the
// same folder, so the socket path in PULSE_SERVER holds for both.
void PulseDaemon::start() {
    stop();
    const char* chosen = std::getenv("MAVU_SOUND_DAEMON");
    // An empty variable counts as unset.
    const std::string script = chosen && *chosen ? chosen : MAVU_PULSE_DAEMON;
    m_daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{script, m_dir, m_dir + "/daemon.log"});
    if (!wait_until(
            [] {
                // Tried again until both halves hold. While pactl fails, the server is not
                // answering or the sink does not exist yet, and the probe is skipped; after that a
                // new client must see the sink as the default.
                return run_quietly({"pactl", "set-default-sink", "mavu_speakers"}) == 0 &&
                       default_sink_seen_afresh() == "mavu_speakers";
            },
            std::chrono::seconds(10)))
        throw std::runtime_error("the sound server did not come up; see " + m_dir + "/daemon.log");
}

void PulseDaemon::stop() {
    m_daemon.reset();
}

// Samples are mono, so an index divided by k_record_rate is the time in seconds since recording
// began.
MonitorRecorder::MonitorRecorder() {
    const pa_sample_spec format{PA_SAMPLE_S16NE, k_record_rate, 1};
    // Small fragments: what the sink plays reaches the test within about 10 ms.
    const std::uint32_t server_default = static_cast<std::uint32_t>(-1);
    // The last field is the fragment size in bytes: a hundredth of a second of samples, two bytes
    // each. A rate of 16000 would give 160 samples, or 320 bytes.
    const pa_buffer_attr attr{server_default, server_default, server_default, server_default,
                              static_cast<std::uint32_t>(k_record_rate / 100 * 2)};
    int error = 0;
    m_stream = pa_simple_new(nullptr, "Mavu test", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "Monitor",
                             &format, nullptr, &attr, &error);
    if (!m_stream) throw std::runtime_error(std::string("recorder: ") + pa_strerror(error));
    m_thread = std::thread([this] { run(); });
}

MonitorRecorder::~MonitorRecorder() {
    stop();
    // The thread reads from m_stream, so it has to be joined before the stream is freed.
    pa_simple_free(static_cast<pa_simple*>(m_stream));
}

void MonitorRecorder::run() {
    std::int16_t chunk[160];
    while (!m_stop) {
        int error = 0;
        // Blocks until the whole chunk is filled, which is why all of it can be appended. The lock
        // is not held meanwhile, so recorded() and since() need not wait for audio. A failed read
        // ends the thread; its text is kept for since() and stop() to throw in the test's own
        // thread.
        if (pa_simple_read(static_cast<pa_simple*>(m_stream), chunk, sizeof chunk, &error) < 0) {
            std::lock_guard lock(m_lock);
            m_error = pa_strerror(error);
            return;
        }
        std::lock_guard lock(m_lock);
        m_samples.insert(m_samples.end(), std::begin(chunk), std::end(chunk));
    }
}

// The count serves as a mark: taken before a sound and passed to since(), it yields what was
// recorded from then on.
std::size_t MonitorRecorder::recorded() {
    std::lock_guard lock(m_lock);
    return m_samples.size();
}

std::vector<std::int16_t> MonitorRecorder::since(std::size_t first) {
    std::lock_guard lock(m_lock);
    if (!m_error.empty()) throw std::runtime_error("recorder: " + m_error);
    // A mark beyond the end gives an empty result instead of an iterator out of range.
    first = std::min(first, m_samples.size());
    return {m_samples.begin() + static_cast<std::ptrdiff_t>(first), m_samples.end()};
}

// The thread sees the flag after its current read returns. Samples stay readable afterwards, and a
// second call skips the join.
void MonitorRecorder::stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_lock);
    if (!m_error.empty()) throw std::runtime_error("recorder: " + m_error);
}

int peak(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
    end = std::min(end, samples.size());
    int best = 0;
    // Widened to int, where the absolute value of -32768 fits; it does not fit in 16 bits.
    for (std::size_t i = begin; i < end; ++i) best = std::max(best, std::abs(int{samples[i]}));
    return best;
}

double rms(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
    end = std::min(end, samples.size());
    // Covers an empty range, which would divide by zero, and a begin past the end, where the
    // unsigned difference would wrap.
    if (end <= begin) return 0;
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

// Gives the half-open range from the first loud sample to one past the last, quiet ones between
// them included. With threshold 4, {0, 5, 0, 7, 0} gives {1, 4}. A sample equal to the threshold
// is not loud, and {0, 0} means that none was.
std::pair<std::size_t, std::size_t> loud_span(const std::vector<std::int16_t>& samples,
                                              int threshold) {
    auto loud = [&](std::int16_t s) { return std::abs(int{s}) > threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) return {0, 0};
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return {static_cast<std::size_t>(first - samples.begin()),
            static_cast<std::size_t>(samples.rend() - last)};
}

namespace {

// The server address is read when the connection is made, so a PulseDaemon must exist before the
// first helper that comes here.
linux_backend::PulseConnection& connection() {
    static auto shared = linux_backend::PulseConnection::connect("Mavu test");
    return *shared;
}

std::vector<std::uint32_t> channels_of(const pa_cvolume& volume) {
    // values is a fixed array of which the first volume.channels entries count; a stereo stream at
    // full volume gives {65536, 65536}.
    return {volume.values, volume.values + volume.channels};
}

void on_sink_input(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    if (!eol && info)
        *static_cast<std::vector<std::uint32_t>*>(userdata) = channels_of(info->volume);
}

void on_sink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    if (!eol && info)
        *static_cast<std::vector<std::uint32_t>*>(userdata) = channels_of(info->volume);
}

}  // namespace

// Stays empty if the callback is handed no stream, so callers watching streams that come and go
// check for that before reading a channel.
std::vector<std::uint32_t> sink_input_volume(std::uint32_t index) {
    std::vector<std::uint32_t> channels;
    connection().run([&](pa_context* c) {
        return pa_context_get_sink_input_info(c, index, on_sink_input, &channels);
    });
    return channels;
}

namespace {

void on_sink_index(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    if (!eol && info) *static_cast<std::uint32_t*>(userdata) = info->index;
}

void on_input_sink(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    if (!eol && info) *static_cast<std::uint32_t*>(userdata) = info->sink;
}

}  // namespace

bool plays_on_default_sink(std::uint32_t index) {
    std::uint32_t sink = PA_INVALID_INDEX;
    std::uint32_t input_sink = PA_INVALID_INDEX;
    connection().run([&](pa_context* c) {
        return pa_context_get_sink_info_by_name(c, "@DEFAULT_SINK@", on_sink_index, &sink);
    });
    connection().run([&](pa_context* c) {
        return pa_context_get_sink_input_info(c, index, on_input_sink, &input_sink);
    });
    // Both indexes start out invalid and would compare equal if neither was found, hence the check
    // on the sink.
    return sink != PA_INVALID_INDEX && input_sink == sink;
}

std::vector<std::uint32_t> default_sink_volume() {
    std::vector<std::uint32_t> channels;
    connection().run([&](pa_context* c) {
        return pa_context_get_sink_info_by_name(c, "@DEFAULT_SINK@", on_sink, &channels);
    });
    return channels;
}

namespace {

pa_cvolume to_cvolume(const std::vector<std::uint32_t>& channels) {
    pa_cvolume volume{};
    volume.channels = static_cast<std::uint8_t>(channels.size());
    // The array holds PA_CHANNELS_MAX entries and the copy does not check, so callers must not
    // pass more channels than that.
    std::copy(channels.begin(), channels.end(), volume.values);
    return volume;
}

// Sends a request that answers with success or failure; throws on failure.
void request(const std::string& what,
             const std::function<pa_operation*(pa_context*, linux_backend::SuccessResult*)>& send) {
    // send must hand this to the callback it registers. It lives until run() has returned and the
    // outcome has been read.
    linux_backend::SuccessResult result;
    connection().run([&](pa_context* c) { return send(c, &result); });
    if (!result.success) throw std::runtime_error(what + ": " + pa_strerror(result.error));
}

void count_input(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    if (!eol && info) ++*static_cast<int*>(userdata);
}

struct ClientSearch {
    std::string name;
    std::vector<std::uint32_t> found;
};

void find_client(pa_context*, const pa_client_info* info, int eol, void* userdata) {
    auto* search = static_cast<ClientSearch*>(userdata);
    if (eol || !info || search->name != info->name) return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // Properties are text, so the process id is compared as text. It keeps another process's
    // client of the same name out of the result.
    if (pid && std::to_string(getpid()) == pid) search->found.push_back(info->index);
}

}  // namespace

void set_default_sink_volume(const std::vector<std::uint32_t>& channels) {
    const pa_cvolume volume = to_cvolume(channels);
    request("set the sink volume", [&](pa_context* c, linux_backend::SuccessResult* r) {
        return pa_context_set_sink_volume_by_name(c, "@DEFAULT_SINK@", &volume,
                                                  linux_backend::store_success, r);
    });
}

void set_sink_input_volume(std::uint32_t index, const std::vector<std::uint32_t>& channels) {
    const pa_cvolume volume = to_cvolume(channels);
    request("set a sink input volume", [&](pa_context* c, linux_backend::SuccessResult* r) {
        return pa_context_set_sink_input_volume(c, index, &volume, linux_backend::store_success, r);
    });
}

int sink_input_count() {
    int count = 0;
    connection().run(
        [&](pa_context* c) { return pa_context_get_sink_input_info_list(c, count_input, &count); });
    return count;
}

// Success means that the server took the request; under PipeWire, clients may see the new default
// a moment later.
void set_default_sink(const std::string& name) {
    request("set the default sink", [&](pa_context* c, linux_backend::SuccessResult* r) {
        return pa_context_set_default_sink(c, name.c_str(), linux_backend::store_success, r);
    });
}

namespace {

struct ProcessStreams {
    std::string pid;
    std::vector<std::uint32_t> found;
};

void find_process_stream(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    auto* search = static_cast<ProcessStreams*>(userdata);
    if (eol || !info) return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (pid && search->pid == pid) search->found.push_back(info->index);
}

}  // namespace

// Finds streams by the process id their client reported, so a program's streams are found again
// after a server restart has given them new indexes.
std::vector<std::uint32_t> sink_inputs_of(pid_t pid) {
    ProcessStreams search{std::to_string(pid), {}};
    connection().run([&](pa_context* c) {
        return pa_context_get_sink_input_info_list(c, find_process_stream, &search);
    });
    return search.found;
}

// Ends this process's clients of the given name. The indexes are gathered first and the requests
// sent once the list is complete; a client that has gone by then makes request() throw. The
// helpers' own connection is named "Mavu test", so that name would end it too.
void kill_own_clients(const std::string& client_name) {
    ClientSearch search{client_name, {}};
    connection().run(
        [&](pa_context* c) { return pa_context_get_client_info_list(c, find_client, &search); });
    for (const auto index : search.found)
        request("end a client", [&](pa_context* c, linux_backend::SuccessResult* r) {
            return pa_context_kill_client(c, index, linux_backend::store_success, r);
        });
}

}  // namespace mavu::test
