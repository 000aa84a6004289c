/*
 * Runs helper servers for tests and gives them temporary folders and environment variables that
 * are undone at scope end. Child starts a program with its standard output on a pipe; Xvfb and
 * DbusSession each wait for the first line of that output, which tells both that the server is up
 * and where to reach it. The waits are bounded by deadlines on the steady clock, so a silent
 * server ends in an error rather than a hang. Destructors do the cleaning up: they end processes,
 * delete folders and restore the environment and umask.
 */
#include "test_servers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace mavu::testing {
namespace {

using Steady = std::chrono::steady_clock;

// Extra entries replace inherited ones of the same name, so the child sees each name once. Entries
// are split at the first '=', which keeps values that contain '=' whole: "A=b=c" gives A the value
// "b=c".
std::vector<std::string> merged_environment(const Environment& extra) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : extra) vars[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

// The result points into the given strings, which must outlive it and stay unchanged until the
// spawn is done.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// True means the child has also been reaped, so its process id must not be used afterwards. While
// it still runs, waitpid with WNOHANG returns 0 and the polling goes on.
bool exited_within(pid_t pid, double seconds) {
    return wait_until([pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, seconds);
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const Environment& env) {
    int pipe_fds[2];
    // With O_CLOEXEC neither pipe end leaks into started programs; the dup2 onto descriptor 1
    // makes a copy without that flag. The parent closes its own write end after the spawn, as
    // read_line would otherwise never see the end of the output.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto args = argv;
    auto envs = merged_environment(env);
    auto arg_ptrs = pointers(args);
    auto env_ptrs = pointers(envs);
    const int error =
        posix_spawnp(&m_pid, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // A constructor that throws gets no destructor call, so the read end has to be closed here.
    if (error != 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
    m_out = pipe_fds[0];
}

Child::~Child() {
    if (m_out >= 0) ::close(m_out);
    // kill with 0 or a negative id would signal whole groups of processes, so only a real child id
    // gets past this line.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    // The program has two seconds to end by itself after SIGTERM; SIGKILL cannot be ignored, so
    // the blocking waitpid after it comes back.
    if (exited_within(m_pid, 2.0)) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

// Returns the next line without its newline, or nothing on timeout or end of output; an unfinished
// line then stays in m_buffer. The buffer is searched before the clock is checked, so a line
// already received is returned even with no time left. If one read brings "a\nb\nc", this call
// returns "a" and the next returns "b" without reading again.
std::optional<std::string> Child::read_line(double seconds) {
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                              std::chrono::duration<double>(seconds));
    for (;;) {
        const auto newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{m_out, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, where the remaining time is worked
        // out afresh and decides.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(m_out, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// All reads share one deadline, each getting only what is left of it. The lines collected so far
// are returned even when last never came, so callers must look at the final entry to know whether
// it did.
std::vector<std::string> Child::read_until(const std::string& last, double seconds) {
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                              std::chrono::duration<double>(seconds));
    std::vector<std::string> lines;
    while (Steady::now() < deadline) {
        const double left = std::chrono::duration<double>(deadline - Steady::now()).count();
        auto line = read_line(left);
        if (!line) break;
        lines.push_back(*line);
        if (*line == last) break;
    }
    return lines;
}

// With -displayfd the server picks a free display number itself and writes it to descriptor 1 once
// it is ready, so parallel tests do not compete for a number. A line "7" becomes the display ":7".
Xvfb::Xvfb()
    : m_server({"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"}) {
    const auto number = m_server.read_line(15.0);
    if (!number || number->empty()) throw std::runtime_error("Xvfb did not start within 15 s");
    m_display = ":" + *number;
}

DbusSession::DbusSession() {
    const auto services = m_dir.path() / "services";
    std::filesystem::create_directories(services);
    const auto config = m_dir.path() / "session.conf";
    write_file(
        config,
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=" +
            m_dir.path().string() +
            "</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <servicedir>" +
            services.string() +
            "</servicedir>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n"
            "    <allow own=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n");
    // --nofork keeps the daemon in the process that Child started, so ending that process ends the
    // bus. --print-address=1 sends the address to the pipe, where the next read picks it up.
    m_daemon = std::make_unique<Child>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                 "--nopidfile", "--print-address=1"});
    const auto address = m_daemon->read_line(15.0);
    if (!address || address->empty())
        throw std::runtime_error("dbus-daemon did not start within 15 s");
    m_address = *address;
}

TempDir::TempDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "mavu-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable string, which afterwards holds
    // the real path. The folder is created with mode 0700.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path private_temp_root() {
    return MAVU_TEST_PRIVATE_ROOT;
}

// Tells whether the folder and each one above it, up to the root, belong to root or the effective
// user and cannot be written by others; group write is accepted only for group 0. Symbolic links
// are resolved first, so the real folders are examined. A folder below a /tmp of mode 1777 gives
// false, as does one that does not exist.
bool private_chain(const std::filesystem::path& folder) {
    std::error_code ec;
    auto path = std::filesystem::canonical(folder, ec);
    if (ec) return false;
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return false;
        if (st.st_uid != 0 && st.st_uid != ::geteuid()) return false;
        if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != 0)) return false;
        if (path == path.root_path()) return true;
        path = path.parent_path();
    }
}

// umask returns the previous mask, which is kept for the destructor. The chmod is needed because
// mkdtemp creates the folder with 0700 whatever the mask.
PrivateHome::PrivateHome() : m_umask(::umask(022)), m_dir(private_temp_root()) {
    ::chmod(root().c_str(), 0755);
    std::filesystem::create_directories(root() / "home");
    m_env.push_back(std::make_unique<ScopedEnv>("HOME", (root() / "home").string()));
    m_env.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", ""));
    m_env.push_back(std::make_unique<ScopedEnv>("XDG_DATA_DIRS", (root() / "share").string()));
}

PrivateHome::~PrivateHome() {
    // Dropping the guards restores the variables before m_dir, destroyed after this body, deletes
    // the folder they point to.
    m_env.clear();
    ::umask(m_umask);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : m_name(name) {
    // m_old stays empty when the variable was unset, which lets the destructor unset it again
    // instead of leaving an empty value. Guards on the same name must end in reverse order of
    // their creation.
    if (const char* old = std::getenv(name.c_str())) m_old = old;
    ::setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

// The condition is tested at least once, even with a limit of 0, and once more after the deadline,
// so a change during the last sleep still counts.
bool wait_until(const std::function<bool()>& done, double seconds) {
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                              std::chrono::duration<double>(seconds));
    for (;;) {
        if (done()) return true;
        if (Steady::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void write_file(const std::filesystem::path& file, const std::string& text, unsigned mode) {
    std::filesystem::create_directories(file.parent_path());
    {
        // The inner block closes the stream, so the text is written out before the mode is set.
        // chmod then applies the mode exactly, independent of the umask.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    ::chmod(file.c_str(), mode);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace mavu::testing
