#pragma once
// A stand-in service (tests/platform/geo_server.py) on a free loopback port, started from an
// argument vector and stopped by its process id.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace mavu::testing {

class LoopbackServer {
  public:
    /// tls: serve https with a certificate of its own, found at certificate().
    LoopbackServer(const std::string& script, bool tls = false) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {"python3", script, "60"};
        if (tls) args.push_back("--tls");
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
        // The port (and the certificate) come on the first line; at most 10 s to start.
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
        m_base = std::string(tls ? "https" : "http") + "://127.0.0.1:" + line;
    }

    ~LoopbackServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// "http://127.0.0.1:PORT"; empty when the server did not start.
    const std::string& base() const { return m_base; }
    const std::string& certificate() const { return m_certificate; }

  private:
    pid_t m_pid = -1;
    std::string m_base;
    std::string m_certificate;
};

}  // namespace mavu::testing
