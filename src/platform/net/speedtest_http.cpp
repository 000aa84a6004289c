#include "platform/net/speedtest_http.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "platform/net/http_curl.h"

namespace mavu::platform::net {
namespace {

using Clock = std::chrono::steady_clock;

struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// One stream: a handle that asks again each time its request is done.
struct Stream {
    CurlHandle handle;
    curl_off_t cap = 0;      // the most one request's body may bring
    curl_off_t done = 0;     // bytes of the requests already finished
    curl_off_t current = 0;  // bytes of the request under way
    curl_off_t reply = 0;    // an upload's answer, not counted
    std::array<char, CURL_ERROR_SIZE> error{};
};

// Counts what arrives; a body past the request's own size is refused, as is any reply body
// past the cap of an upload's answer.
size_t count_body(char*, size_t size, size_t count, void* stream) {
    auto* s = static_cast<Stream*>(stream);
    s->current += static_cast<curl_off_t>(size * count);
    return s->current > s->cap ? 0 : size * count;
}

size_t discard_reply(char*, size_t size, size_t count, void* stream) {
    auto* s = static_cast<Stream*>(stream);
    s->reply += static_cast<curl_off_t>(size * count);
    return s->reply > s->cap ? 0 : size * count;
}

int count_upload(void* stream, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    static_cast<Stream*>(stream)->current = ulnow;
    return 0;
}

SpeedTestFailure failure_of(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return SpeedTestFailure::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return SpeedTestFailure::Stall;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return SpeedTestFailure::Dropped;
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
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            body[i + k] = static_cast<char>((word >> (8 * k)) & 0xff);
    }
    return body;
}

}  // namespace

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
    m_config.streams = std::max(1, m_config.streams);
}

double SpeedTestHttp::download() {
    return measure(Direction::Down);
}

double SpeedTestHttp::upload() {
    if (m_upload_body.size() != m_config.upload_chunk_bytes)
        m_upload_body = random_bytes(m_config.upload_chunk_bytes);
    return measure(Direction::Up);
}

double SpeedTestHttp::ping_ms() {
    HttpLimits limits;
    limits.connect_timeout_ms = m_config.connect_timeout_ms;
    limits.timeout_ms = m_config.connect_timeout_ms + m_config.stall_ms;
    limits.max_body_bytes = 64 * 1024;
    limits.max_redirects = 0;
    auto h = make_curl_handle(m_config.server + "/empty.php", limits);
    Stream s;
    s.cap = 64 * 1024;
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, count_body);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(h.get(), CURLOPT_ERRORBUFFER, s.error.data());
    const auto start = Clock::now();
    const CURLcode code = curl_easy_perform(h.get());
    const auto end = Clock::now();
    if (code != CURLE_OK)
        throw SpeedTestError(
            failure_of(code),
            "speed test ping: " +
                std::string(s.error[0] ? s.error.data() : curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400)
        throw SpeedTestError(SpeedTestFailure::ServerError,
                             "speed test ping: the server answered " + std::to_string(status));
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double SpeedTestHttp::measure(Direction direction) {
    const bool down = direction == Direction::Down;
    const std::string what = down ? "download" : "upload";
    const std::string url =
        down
            ? m_config.server + "/garbage.php?ckSize=" + std::to_string(m_config.download_chunk_mib)
            : m_config.server + "/empty.php";
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi) throw SpeedTestError(SpeedTestFailure::Other, "speed test: cannot prepare");
    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (!down) {
        // No "Expect: 100-continue" round trip before each body.
        curl_slist* list = curl_slist_append(nullptr, "Expect:");
        list = curl_slist_append(list, "Content-Type: application/octet-stream");
        headers.reset(list);
    }

    std::vector<std::unique_ptr<Stream>> streams;
    for (int i = 0; i < m_config.streams; ++i) {
        auto s = std::make_unique<Stream>();
        // A stream's request ends with the measurement at the latest; its real limit is the
        // stall time.
        HttpLimits limits;
        limits.connect_timeout_ms = m_config.connect_timeout_ms;
        limits.timeout_ms = static_cast<long>(m_config.seconds * 1000) +
                            m_config.connect_timeout_ms + m_config.stall_ms;
        limits.max_redirects = 0;
        s->cap =
            down ? static_cast<curl_off_t>(m_config.download_chunk_mib) * 1024 * 1024 : 64 * 1024;
        limits.max_body_bytes = static_cast<std::size_t>(s->cap);
        s->handle = make_curl_handle(url, limits);
        CURL* c = s->handle.get();
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s->error.data());
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, (m_config.stall_ms + 999) / 1000));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, count_body);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, s.get());
        if (down) {
            curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024);
        } else {
            // What the server answers is not counted: only the bytes sent are.
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard_reply);
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, m_upload_body.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(m_upload_body.size()));
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, count_upload);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, s.get());
            curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024);
        }
        streams.push_back(std::move(s));
    }

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(m_config.seconds));
    for (auto& s : streams) curl_multi_add_handle(multi.get(), s->handle.get());
    // Take the handles out whatever happens, before the streams go.
    struct Detach {
        CURLM* m;
        std::vector<std::unique_ptr<Stream>>& streams;
        ~Detach() {
            for (auto& s : streams) curl_multi_remove_handle(m, s->handle.get());
        }
    } detach{multi.get(), streams};

    const auto fail = [&](SpeedTestFailure kind, const std::string& why) {
        const std::string text = "speed test " + what + ": " + why;
        if (m_log) m_log->debug(text);
        throw SpeedTestError(kind, text);
    };

    while (Clock::now() < end) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            fail(SpeedTestFailure::Other, "the transfer loop failed");
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* c = msg->easy_handle;
            // The handle's private pointer belongs to the shared helper: find the stream.
            Stream* s = nullptr;
            for (auto& st : streams)
                if (st->handle.get() == c) s = st.get();
            const CURLcode code = msg->data.result;
            if (code != CURLE_OK)
                fail(failure_of(code), s->error[0] ? s->error.data() : curl_easy_strerror(code));
            long status = 0;
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
            if (!down) {
                curl_off_t sent = 0;
                curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent);
                s->current = sent;
            }
            const curl_off_t asked = down ? s->cap : static_cast<curl_off_t>(m_upload_body.size());
            if (const auto fault = finished_request_fault({status, s->current, asked}))
                fail(fault->kind(), fault->what());
            s->done += s->current;
            s->current = 0;
            s->reply = 0;
            s->error[0] = '\0';
            // The same stream asks again.
            curl_multi_remove_handle(multi.get(), c);
            curl_multi_add_handle(multi.get(), c);
        }
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (remaining <= 0) break;
        curl_multi_poll(multi.get(), nullptr, 0,
                        static_cast<int>(std::min<long long>(remaining, 50)), nullptr);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    curl_off_t total = 0;
    for (const auto& s : streams) total += s->done + s->current;
    if (total == 0)
        fail(SpeedTestFailure::Stall,
             "nothing was moved in " + std::to_string(m_config.seconds) + " s");
    return static_cast<double>(total) * 8 / elapsed;
}

}  // namespace mavu::platform::net
