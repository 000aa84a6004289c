#pragma once
// A stand-in service written in Python, started by a test: it prints its loopback port on its
// first line (followed by the path of its certificate when it serves https) and is stopped by
// its process id.
//
// A test program running under wine cannot start or stop a Linux program, so there the test's
// wrapper (tests/platform/win/with_stand_ins.sh) starts the services first and names each in
// the environment, and the test only looks it up.

#ifdef _WIN32
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace mavu::testing {

class PythonServer {
  public:
    /// Finds the service the wrapper started for the same script and arguments, named in
    /// MAVU_STAND_IN_<KEY> as "BASE" or "BASE CERTIFICATE", where KEY is the script's file name
    /// without ".py" and the arguments, joined by blanks, each character other than a letter
    /// or a digit made "_" and the letters upper case.
    PythonServer(const std::string& script, const std::vector<std::string>& args) {
        std::string key = script.substr(script.find_last_of("/\\") + 1);
        if (key.size() > 3 && key.compare(key.size() - 3, 3, ".py") == 0)
            key.resize(key.size() - 3);
        for (const auto& a : args) key += " " + a;
        for (char& c : key)
            c = std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                    : '_';
        const char* named = std::getenv(("MAVU_STAND_IN_" + key).c_str());
        if (!named) return;
        m_base = named;
        if (const auto space = m_base.find(' '); space != std::string::npos) {
            m_certificate = m_base.substr(space + 1);
            m_base.resize(space);
        }
    }
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    const std::string& base() const { return m_base; }
    const std::string& certificate() const { return m_certificate; }

  private:
    std::string m_base;
    std::string m_certificate;
};

}  // namespace mavu::testing
#else
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace mavu::testing {

class PythonServer {
  public:
    /// Starts python3 script with the arguments; waits at most 10 s for the port.
    PythonServer(const std::string& script, std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), script);
        args.insert(args.begin(), "python3");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            m_pid = -1;
            close(out[0]);
            return;
        }
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1) {
            char buf[256];
            const auto n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        close(out[0]);
        const auto end = line.find('\n');
        if (end == std::string::npos) return;
        line.resize(end);
        const auto space = line.find(' ');
        if (space != std::string::npos) {
            m_certificate = line.substr(space + 1);
            line.resize(space);
        }
        m_base = std::string(m_certificate.empty() ? "http" : "https") + "://127.0.0.1:" + line;
    }

    ~PythonServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    /// "http://127.0.0.1:PORT" ("https://..." with a certificate), or empty when the server did
    /// not start.
    const std::string& base() const { return m_base; }
    /// The certificate an https server printed; empty for plain http.
    const std::string& certificate() const { return m_certificate; }

  private:
    pid_t m_pid = -1;
    std::string m_base;
    std::string m_certificate;
};

}  // namespace mavu::testing
#endif
