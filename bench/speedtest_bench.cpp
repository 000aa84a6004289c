// The speed-test client's download rate on loopback against curl fetching the same endpoint of
// the same stand-in LibreSpeed backend. Client and curl take turns, pair after pair, so a load
// that comes and goes on the machine falls on both; each pair gives a ratio, and the median of
// the pairs is the figure (the client should reach at least 0.9 of curl).
//
//   speedtest_bench [--pairs N] [SECONDS]   (default 5 pairs of 2 s measurements)

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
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

struct Options {
    double seconds = 2.0;
    int pairs = 5;
};

constexpr const char* k_usage =
    "usage: speedtest_bench [--pairs N] [SECONDS]\n"
    "  SECONDS  length of each measurement, more than 0 (default 2)\n"
    "  --pairs  client and curl measurements taken in turn, at least 1 (default 5)\n";

template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Nothing when the arguments cannot be used; the reason is printed.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--pairs" && i + 1 < argc) {
            const auto n = number<int>(argv[++i]);
            if (!n || *n < 1) {
                std::fprintf(stderr, "speedtest_bench: --pairs needs a whole number >= 1\n");
                return std::nullopt;
            }
            o.pairs = *n;
            continue;
        }
        const auto s = number<double>(arg);
        if (!s || !(*s > 0) || *s > 600) {
            std::fprintf(stderr, "speedtest_bench: unexpected argument \"%s\"\n%s", argv[i],
                         k_usage);
            return std::nullopt;
        }
        o.seconds = *s;
    }
    return o;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int run(const Options& o) {
    // Stopped by its destructor on every way out of here, errors included.
    mavu::testing::PythonServer server(MAVU_SPEED_SERVER, {"600"});
    if (server.base().empty()) {
        std::fprintf(stderr, "speedtest_bench: the stand-in server did not start\n");
        return 1;
    }
    const std::string ok = server.base() + "/ok";
    const double mib = 1024.0 * 1024.0;
    std::printf("loopback download, %.1f s each, %d pairs\n", o.seconds, o.pairs);
    std::vector<double> ratios, ratios3;
    for (int pair = 0; pair < o.pairs; ++pair) {
        // Alternate who goes first, so neither side always meets the warmer cache.
        double curl = 0, one = 0;
        if (pair % 2 == 0) {
            curl = curl_rate(ok + "/garbage.php?ckSize=1024", o.seconds);
            one = client_rate(ok, 1, o.seconds);
        } else {
            one = client_rate(ok, 1, o.seconds);
            curl = curl_rate(ok + "/garbage.php?ckSize=1024", o.seconds);
        }
        if (curl <= 0) {
            std::fprintf(stderr, "speedtest_bench: curl did not run\n");
            return 1;
        }
        const double three = client_rate(ok, 3, o.seconds);
        ratios.push_back(one / curl);
        ratios3.push_back(three / curl);
        std::printf(
            "  pair %d: curl %8.1f MiB/s  client %8.1f MiB/s (ratio %.3f)  3 streams "
            "%8.1f MiB/s (ratio %.3f)\n",
            pair + 1, curl / mib, one / mib, one / curl, three / mib, three / curl);
    }
    std::printf("median ratio, 1 stream:  %.3f   (goal >= 0.9)\n", median(ratios));
    std::printf("median ratio, 3 streams: %.3f\n", median(ratios3));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", k_usage);
            return 0;
        }
    }
    const auto options = parse(argc, argv);
    if (!options) return 2;
    try {
        return run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "speedtest_bench: %s\n", e.what());
        return 1;
    }
}
