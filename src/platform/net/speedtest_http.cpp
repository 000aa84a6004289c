#include "platform/net/speedtest_http.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/net/http.h"

namespace mavu::platform::net {
namespace {

using Clock = std::chrono::steady_clock;

// TooLarge counts as the server's error because measure() sets the body limit of a download to
// exactly the chunk it asked for.
SpeedTestFailure failure_of(HttpFailure kind) {
    switch (kind) {
        case HttpFailure::Connect:
            return SpeedTestFailure::Connect;
        case HttpFailure::Timeout:
            return SpeedTestFailure::Stall;
        case HttpFailure::Reset:
            return SpeedTestFailure::Dropped;
        case HttpFailure::TooLarge:
            return SpeedTestFailure::ServerError;
        default:
            return SpeedTestFailure::Other;
    }
}

std::string random_bytes(std::size_t size) {
    // Random rather than repeated, so that nothing on the way can compress the body.
    std::mt19937_64 engine{std::random_device{}()};
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const auto word = engine();
        // The second bound cuts the last word short: for size 10, the first word fills bytes 0 to
        // 7 and the second only bytes 8 and 9.
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            body[i + k] = static_cast<char>((word >> (8 * k)) & 0xff);
    }
    return body;
}

// One direction of a measurement: the request every stream repeats and what one request moves.
struct Transfer {
    const char* what;
    /// The bytes a request moves: the body's that come back, or its own that go out.
    enum class Moves { Received, Sent } moves;
    HttpRequest request;
    /// The bytes one request is meant to move.
    long long asked;
};

// A request ends with the measurement at the latest; its real limit is the stall time.
HttpLimits measurement_limits(const SpeedTestConfig& config, std::size_t max_body_bytes) {
    HttpLimits limits;
    limits.connect_timeout_ms = config.connect_timeout_ms;
    limits.timeout_ms =
        static_cast<long>(config.seconds * 1000) + config.connect_timeout_ms + config.stall_ms;
    limits.stall_ms = config.stall_ms;
    limits.max_redirects = 0;
    limits.max_body_bytes = max_body_bytes;
    return limits;
}

Transfer download_transfer(const SpeedTestConfig& config) {
    Transfer t{"download",
               Transfer::Moves::Received,
               {},
               static_cast<long long>(config.download_chunk_mib) * 1024 * 1024};
    t.request.url =
        config.server + "/garbage.php?ckSize=" + std::to_string(config.download_chunk_mib);
    // The most one request's body may bring is the chunk asked for.
    t.request.limits = measurement_limits(config, static_cast<std::size_t>(t.asked));
    return t;
}

Transfer upload_transfer(const SpeedTestConfig& config, const std::string& body) {
    Transfer t{"upload", Transfer::Moves::Sent, {}, static_cast<long long>(body.size())};
    t.request.url = config.server + "/empty.php";
    t.request.method = "POST";
    t.request.body = body;
    t.request.headers = {"Content-Type: application/octet-stream"};
    // An upload's answer is short.
    t.request.limits = measurement_limits(config, 64 * 1024);
    return t;
}

// What the streams of one measurement share: the bytes moved, the time of the first piece and
// the first failure. Safe from every stream at once.
class Measurement {
  public:
    Measurement(const char* what, double seconds)
        : m_what(what),
          m_seconds(seconds),
          m_end(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(seconds))) {}

    // The rate counts from the first piece moved: making the connections is not bandwidth.
    // That piece marks the start, so its own bytes, moved before it, are not counted.
    void count(long long bytes) {
        Clock::rep unset = 0;
        if (!m_first_byte.compare_exchange_strong(unset, Clock::now().time_since_epoch().count()))
            m_total += bytes;
    }
    void fail(SpeedTestFailure kind, const std::string& why) {
        const std::lock_guard lock(m_first_failure_mutex);
        if (!m_first_failure)
            m_first_failure.emplace(kind, "speed test " + std::string(m_what) + ": " + why);
        m_failed = true;
    }
    bool time_is_up() const { return Clock::now() >= m_end; }
    bool going() const { return !m_failed && !time_is_up(); }

    // Once every stream has ended: bits per second, or the first failure thrown.
    double bits_per_second() const {
        if (m_first_failure) throw *m_first_failure;
        const double elapsed = std::chrono::duration<double>(
                                   Clock::now() - Clock::time_point(Clock::duration(m_first_byte)))
                                   .count();
        if (m_total == 0 || m_first_byte == 0)
            throw SpeedTestError(SpeedTestFailure::Stall, "speed test " + std::string(m_what) +
                                                              ": nothing was moved in " +
                                                              std::to_string(m_seconds) + " s");
        return static_cast<double>(m_total) * 8 / elapsed;
    }

  private:
    const char* m_what;
    double m_seconds;
    Clock::time_point m_end;
    std::atomic<long long> m_total{0};
    std::atomic<Clock::rep> m_first_byte{0};
    std::atomic<bool> m_failed{false};
    std::mutex m_first_failure_mutex;
    std::optional<SpeedTestError> m_first_failure;
};

// How a request tells its stream what it has moved so far, in `moved`.
HttpProgress progress_of(const Transfer& transfer, Measurement& measurement, long long& moved) {
    HttpProgress progress;
    if (transfer.moves == Transfer::Moves::Received) {
        progress.received = [&](std::string_view piece) {
            moved += static_cast<long long>(piece.size());
            measurement.count(static_cast<long long>(piece.size()));
            return measurement.going();
        };
    } else {
        progress.sent = [&](std::size_t sent) {
            measurement.count(static_cast<long long>(sent) - moved);
            moved = static_cast<long long>(sent);
            return measurement.going();
        };
    }
    return progress;
}

// One stream asks again as soon as its request is done, until the time is up.
void run_stream(Measurement& measurement, const Transfer& transfer) {
    while (measurement.going()) {
        long long moved = 0;
        long status = 0;
        try {
            status = http_stream(transfer.request, progress_of(transfer, measurement, moved));
        } catch (const HttpError& e) {
            // A transfer cut short by the end of the measurement is no failure.
            if (!measurement.time_is_up()) measurement.fail(failure_of(e.kind()), e.what());
            return;
        }
        if (!measurement.going()) return;
        if (const auto fault = finished_request_fault({status, moved, transfer.asked}))
            measurement.fail(fault->kind(), fault->what());
    }
}

}  // namespace

// Redirects are tested before the general status check so that the text can name them. The test
// for nothing moved stands apart from the short-answer test because with asked at 0 the latter
// would let an empty request pass. With 1048576 bytes moved of 26214400, a 200 answer is still a
// fault.
std::optional<SpeedTestError> finished_request_fault(const FinishedRequest& r) {
    const auto fault = [](SpeedTestFailure kind, const std::string& why) {
        return std::optional<SpeedTestError>(std::in_place, kind, why);
    };
    if (r.status >= 300 && r.status < 400)
        return fault(SpeedTestFailure::ServerError,
                     "the server answered " + std::to_string(r.status) + " (a redirect)");
    if (r.status < 200 || r.status >= 300)
        return fault(SpeedTestFailure::ServerError,
                     "the server answered " + std::to_string(r.status));
    if (r.moved <= 0) return fault(SpeedTestFailure::ServerError, "the server answered nothing");
    if (r.moved < r.asked)
        return fault(SpeedTestFailure::ServerError, "the server answered after " +
                                                        std::to_string(r.moved) + " bytes of " +
                                                        std::to_string(r.asked));
    return std::nullopt;
}

SpeedTestHttp::SpeedTestHttp(SpeedTestConfig config, Logger* log)
    : m_config(std::move(config)), m_log(log) {
    // With zero or a negative count no thread would start, and each measurement would end as
    // "nothing was moved".
    m_config.streams = std::max(1, m_config.streams);
}

double SpeedTestHttp::download() {
    return measure(Direction::Down);
}

double SpeedTestHttp::upload() {
    // The body is built on the first upload and kept for later ones, before the clock in measure()
    // starts, so generating it does not lower the rate.
    if (m_upload_body.size() != m_config.upload_chunk_bytes)
        m_upload_body = random_bytes(m_config.upload_chunk_bytes);
    return measure(Direction::Up);
}

double SpeedTestHttp::ping_ms() {
    HttpRequest request;
    request.url = m_config.server + "/empty.php";
    request.limits.connect_timeout_ms = m_config.connect_timeout_ms;
    request.limits.timeout_ms = m_config.connect_timeout_ms + m_config.stall_ms;
    request.limits.max_body_bytes = 64 * 1024;
    request.limits.max_redirects = 0;
    const auto start = Clock::now();
    HttpResponse reply;
    try {
        reply = http_request(request);
    } catch (const HttpError& e) {
        throw SpeedTestError(failure_of(e.kind()), std::string("speed test ping: ") + e.what());
    }
    const auto end = Clock::now();
    if (reply.status >= 400)
        throw SpeedTestError(
            SpeedTestFailure::ServerError,
            "speed test ping: the server answered " + std::to_string(reply.status));
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double SpeedTestHttp::measure(Direction direction) {
    const Transfer transfer = direction == Direction::Down
                                  ? download_transfer(m_config)
                                  : upload_transfer(m_config, m_upload_body);
    Measurement measurement(transfer.what, m_config.seconds);
    std::vector<std::thread> streams;
    for (int i = 0; i < m_config.streams; ++i)
        streams.emplace_back([&] { run_stream(measurement, transfer); });
    for (auto& t : streams) t.join();
    try {
        return measurement.bits_per_second();
    } catch (const SpeedTestError& e) {
        if (m_log) m_log->debug(e.what());
        throw;
    }
}

}  // namespace mavu::platform::net
