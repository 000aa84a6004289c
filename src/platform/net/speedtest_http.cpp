/*
 * Measures download and upload rates with parallel threads that repeat HTTP requests until a
 * common deadline, and times one request for the ping. Both directions run through measure(),
 * whose streams share an atomic byte total, the time of the first piece and the first failure. The
 * progress callbacks count bytes and also decide whether a transfer goes on, so a failure in one
 * stream ends the others at their next callback. Failures leave as SpeedTestError: transport
 * errors are mapped from HttpFailure, and finished requests are judged by their status and byte
 * count.
 */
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
    const bool down = direction == Direction::Down;
    const std::string what = down ? "download" : "upload";
    HttpRequest request;
    if (down) {
        request.url =
            m_config.server + "/garbage.php?ckSize=" + std::to_string(m_config.download_chunk_mib);
    } else {
        request.url = m_config.server + "/empty.php";
        request.method = "POST";
        request.body = m_upload_body;
        request.headers = {"Content-Type: application/octet-stream"};
    }
    // A request ends with the measurement at the latest; its real limit is the stall time.
    request.limits.connect_timeout_ms = m_config.connect_timeout_ms;
    // With the defaults this is 10000 + 5000 + 5000 = 20000 ms, later than the deadline that the
    // progress callbacks check.
    request.limits.timeout_ms = static_cast<long>(m_config.seconds * 1000) +
                                m_config.connect_timeout_ms + m_config.stall_ms;
    request.limits.stall_ms = m_config.stall_ms;
    request.limits.max_redirects = 0;
    // The most one request's body may bring: the chunk asked for, or an upload's short answer.
    const long long asked = down ? static_cast<long long>(m_config.download_chunk_mib) * 1024 * 1024
                                 : static_cast<long long>(m_upload_body.size());
    // The default chunk of 25 MiB gives a limit of 26214400 bytes.
    request.limits.max_body_bytes = down ? static_cast<std::size_t>(asked) : 64 * 1024;

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(m_config.seconds));
    std::atomic<long long> total{0};
    // The rate counts from the first piece moved: making the connections is not bandwidth.
    // That piece marks the start, so its own bytes, moved before it, are not counted.
    std::atomic<Clock::rep> first_byte{0};
    // Zero in first_byte means that nothing has moved yet. The exchange succeeds for one thread
    // only, whose piece sets the start time; later calls fail the exchange and add their bytes.
    // Pieces of 16000, 16000 and 8000 bytes thus give a total of 24000.
    const auto count = [&](long long bytes) {
        Clock::rep unset = 0;
        if (!first_byte.compare_exchange_strong(unset, Clock::now().time_since_epoch().count()))
            total += bytes;
    };
    std::atomic<bool> failed{false};
    std::mutex first_mutex;
    std::optional<SpeedTestError> first;
    // Only the first failure is kept, as streams stopped because of it may report errors of their
    // own. The flag makes going() false for every stream.
    const auto fail = [&](SpeedTestFailure kind, const std::string& why) {
        const std::lock_guard lock(first_mutex);
        if (!first) first.emplace(kind, "speed test " + what + ": " + why);
        failed = true;
    };
    const auto going = [&] { return !failed && Clock::now() < end; };

    // Each stream asks again as soon as its request is done, until the time is up.
    const auto stream = [&] {
        while (going()) {
            long long moved = 0;
            HttpProgress progress;
            if (down) {
                progress.received = [&](std::string_view piece) {
                    moved += static_cast<long long>(piece.size());
                    count(static_cast<long long>(piece.size()));
                    return going();
                };
            } else {
                // The callback gets the running total of the request, so only the growth is
                // counted: 1000 followed by 2500 adds 1500.
                progress.sent = [&](std::size_t sent) {
                    count(static_cast<long long>(sent) - moved);
                    moved = static_cast<long long>(sent);
                    return going();
                };
            }
            long status = 0;
            try {
                status = http_stream(request, progress);
            } catch (const HttpError& e) {
                // A transfer cut short by the end of the measurement is no failure.
                if (Clock::now() < end) fail(failure_of(e.kind()), e.what());
                return;
            }
            // Once time is up or another stream has failed, the request may have been cut short,
            // so its status and size are not judged.
            if (!going()) return;
            if (const auto fault = finished_request_fault({status, moved, asked}))
                fail(fault->kind(), fault->what());
        }
    };
    std::vector<std::thread> streams;
    for (int i = 0; i < m_config.streams; ++i) streams.emplace_back(stream);
    // The threads hold references to the locals above, so they must end before this function
    // returns or throws. After the joins, first can be read without the mutex.
    for (auto& t : streams) t.join();

    const auto told = [&](const SpeedTestError& error) {
        if (m_log) m_log->debug(error.what());
        return error;
    };
    if (first) throw told(*first);
    // The end is taken after the joins because pieces counted while the last transfers wind down
    // belong to the same span. If first_byte is still 0 this value means nothing, and the check
    // below throws before it is used.
    const double elapsed =
        std::chrono::duration<double>(Clock::now() - Clock::time_point(Clock::duration(first_byte)))
            .count();
    // A single piece also ends here, since it only marks the start and leaves the total at 0.
    if (total == 0 || first_byte == 0)
        throw told(SpeedTestError(SpeedTestFailure::Stall,
                                  "speed test " + what + ": nothing was moved in " +
                                      std::to_string(m_config.seconds) + " s"));
    // Bytes become bits: 125000000 bytes in 10 s give 100000000 bits per second.
    return static_cast<double>(total) * 8 / elapsed;
}

}  // namespace mavu::platform::net
