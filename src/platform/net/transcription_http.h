#pragma once
// Speech to text over the OpenAI-compatible transcription interface (served by online services
// and by self-hosted speech servers alike): POST {host}/v1/audio/transcriptions with a
// multipart form holding the phrase as a WAV file and the model's name, answered by
// {"text": ...}.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http.h"

namespace mavu::platform::net {

/// Mono 16-bit PCM samples as a WAV file.
std::string wav_file(const std::vector<std::int16_t>& samples, unsigned sample_rate);

/// The transcript of a reply body. Throws platform::RequestFailed when the body is not a JSON
/// object with a "text" string.
std::string parse_transcription_reply(std::string_view body);

struct TranscriptionConfig {
    /// The service; the request goes to host + "/v1/audio/transcriptions".
    std::string host;
    /// The model the service is asked to use.
    std::string model;
    /// Sent as "Authorization: Bearer KEY" when not empty; never in an error text. With a key,
    /// a redirect to another origin fails the request instead of carrying the phrase there.
    std::string api_key;
    HttpLimits limits = default_limits();
    /// An 8 s phrase takes a while to upload and to transcribe.
    static HttpLimits default_limits() {
        HttpLimits l;
        l.connect_timeout_ms = 5000;
        l.timeout_ms = 20000;
        l.max_body_bytes = 256 * 1024;
        return l;
    }
};

class TranscriptionHttp {
  public:
    explicit TranscriptionHttp(TranscriptionConfig config) : m_config(std::move(config)) {}
    /// The words of the phrase. Throws the listening loop's kinds: ConnectionTimedOut when the
    /// service does not answer in time, ConnectionReset when it drops the connection,
    /// SpeechNotRecognised when it hears no words, RequestFailed for everything else (no
    /// connection, an error status, a reply without a transcript). The service's own error text
    /// is quoted as it is, a key it repeats too: the log, the terminal and the window mask kept
    /// secrets (secrets::masked).
    std::string transcribe(const std::vector<std::int16_t>& samples, unsigned sample_rate);

  private:
    TranscriptionConfig m_config;
};

}  // namespace mavu::platform::net
