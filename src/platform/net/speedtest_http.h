#pragma once
// Internet speed over the HTTP interface of a LibreSpeed backend: "garbage.php?ckSize=N" streams
// N MiB of random bytes, "empty.php" takes a POST body (and answers a ping). Several streams run
// in parallel for a fixed time; the rate is the bytes moved over that time.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/logger.h"
#include "platform/online_services.h"

namespace mavu::platform::net {

struct SpeedTestConfig {
    /// The backend's folder; "/garbage.php" and "/empty.php" are appended.
    std::string server;
    /// Parallel streams per direction.
    int streams = 3;
    /// Length of each measurement.
    double seconds = 10;
    /// Size of one download request, in MiB; a stream asks again when one is done.
    int download_chunk_mib = 25;
    /// Size of one upload body.
    std::size_t upload_chunk_bytes = 4 * 1024 * 1024;
    long connect_timeout_ms = 5000;
    /// A stream that moves no byte for this long fails the measurement.
    long stall_ms = 5000;
};

/// Why a measurement failed; the text says more.
enum class SpeedTestFailure { Connect, Stall, ServerError, Dropped, Other };

class SpeedTestError : public std::runtime_error {
  public:
    SpeedTestError(SpeedTestFailure kind, const std::string& what)
        : std::runtime_error(what), m_kind(kind) {}
    SpeedTestFailure kind() const { return m_kind; }

  private:
    SpeedTestFailure m_kind;
};

/// How one request of a measurement ended: its HTTP status, the bytes it moved (received for a
/// download, sent for an upload) and the bytes it was meant to move.
struct FinishedRequest {
    long status = 0;
    long long moved = 0;
    long long asked = 0;
};

/// Whether a finished request lets its stream ask again: only a 2xx answer that moved all it
/// was meant to does. Anything else fails the whole measurement, and the text says why: an error
/// status, a redirect (the backend is elsewhere; no redirect is followed), an empty or short
/// answer. A server that answers at once with nothing must not be asked again and again.
std::optional<SpeedTestError> finished_request_fault(const FinishedRequest& request);

class SpeedTestHttp final : public SpeedTest {
  public:
    explicit SpeedTestHttp(SpeedTestConfig config, Logger* log = nullptr);

    /// Bits per second received over the measurement, from the first piece that arrives to its
    /// end (making the connections is not counted). Throws SpeedTestError when a stream
    /// cannot connect, stalls, gets an HTTP error status, a redirect or a short answer, is cut
    /// off, or nothing arrives.
    double download() override;
    /// Bits per second sent, likewise.
    double upload() override;
    /// Milliseconds of one empty request, connection included.
    double ping_ms();

  private:
    enum class Direction { Down, Up };
    double measure(Direction direction);

    SpeedTestConfig m_config;
    Logger* m_log;
    std::string m_upload_body;
};

}  // namespace mavu::platform::net
