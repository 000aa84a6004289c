// The speed-test client's download rate on loopback against curl fetching the same endpoint of
// the same stand-in LibreSpeed backend, one after the other in the same run. Prints both rates
// and their ratio (the client should reach at least 0.9 of curl).
//
//   speedtest_bench [SECONDS]   (default 3 s per measurement)

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/speedtest_http.h"
#include "support/python_server.h"

namespace {

// curl's own figure (bytes per second), run with an argument vector; -1 when it cannot run.
double curl_rate(const std::string& url, double seconds) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"curl",       "-s",
                                     "-o",         "/dev/null",
                                     "-w",         "%{speed_download}",
                                     "--max-time", std::to_string(seconds),
                                     url};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return text.empty() ? -1 : std::atof(text.c_str());
}

double client_rate(const std::string& server, int streams, double seconds) {
    mavu::platform::net::SpeedTestConfig c;
    c.server = server;
    c.streams = streams;
    c.seconds = seconds;
    c.download_chunk_mib = 1024;
    return mavu::platform::net::SpeedTestHttp(c).download() / 8;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    mavu::testing::PythonServer server(MAVU_SPEED_SERVER, {"600"});
    if (server.base().empty()) {
        std::fprintf(stderr, "speedtest_bench: the stand-in server did not start\n");
        return 1;
    }
    const std::string ok = server.base() + "/ok";
    const double curl = curl_rate(ok + "/garbage.php?ckSize=1024", seconds);
    if (curl <= 0) {
        std::fprintf(stderr, "speedtest_bench: curl did not run\n");
        return 1;
    }
    const double one = client_rate(ok, 1, seconds);
    const double three = client_rate(ok, 3, seconds);
    const double mib = 1024.0 * 1024.0;
    std::printf("loopback download, %.1f s each\n", seconds);
    std::printf("  curl, 1 stream:      %10.1f MiB/s\n", curl / mib);
    std::printf("  client, 1 stream:    %10.1f MiB/s   ratio %.3f\n", one / mib, one / curl);
    std::printf("  client, 3 streams:   %10.1f MiB/s   ratio %.3f\n", three / mib, three / curl);
    std::printf("target: ratio (1 stream) >= 0.9\n");
    return 0;
}
