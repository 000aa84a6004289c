#include "platform/net/transcription_http.h"

#include "platform/errors.h"

namespace mavu::platform::net {
namespace {

// Writes the lowest byte first whatever the byte order of the machine: 16000 in 4 bytes becomes 80
// 3E 00 00.
void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// The multipart form of the phrase and the model's name. The boundary must not occur inside a
// part, so it grows until it does not.
std::string multipart_body(const std::string& wav, const std::string& model,
                           std::string* boundary) {
    *boundary = "mavu-phrase-boundary";
    // Audio bytes can hold any sequence, so both parts are searched again after each change. The
    // loop ends at the latest when the boundary is longer than both parts.
    while (wav.find(*boundary) != std::string::npos || model.find(*boundary) != std::string::npos)
        *boundary += "-x";
    const std::string dash = "--" + *boundary + "\r\n";
    std::string body;
    body.reserve(wav.size() + 512);
    body += dash;
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"phrase.wav\"\r\n";
    body += "Content-Type: audio/wav\r\n\r\n";
    body += wav;
    // The line break before a boundary belongs to the boundary and not to the part, so the WAV
    // data gains no bytes.
    body += "\r\n" + dash;
    body += "Content-Disposition: form-data; name=\"model\"\r\n\r\n";
    body += model;
    body += "\r\n--" + *boundary + "--\r\n";
    return body;
}

// Should a reply repeat the key, the log and the window mask it (secrets::masked).
std::string named(const std::string& text) {
    return "transcription: " + text;
}

HttpRequest transcription_request(const TranscriptionConfig& config, const std::string& wav) {
    HttpRequest request;
    request.method = "POST";
    request.url = config.host + "/v1/audio/transcriptions";
    request.limits = config.limits;
    std::string boundary;
    request.body = multipart_body(wav, config.model, &boundary);
    request.headers = {"Accept: application/json",
                       "Content-Type: multipart/form-data; boundary=" + boundary};
    if (!config.api_key.empty()) {
        request.headers.push_back("Authorization: Bearer " + config.api_key);
        request.secret = Secret::Held;
    }
    return request;
}

// The listening loop tells a time-out and a dropped connection from every other failure.
[[noreturn]] void throw_as_listening_failure(const HttpError& e) {
    switch (e.kind()) {
        case HttpFailure::Timeout:
            throw ConnectionTimedOut(named(e.what()));
        case HttpFailure::Reset:
            throw ConnectionReset(named(e.what()));
        default:
            throw RequestFailed(named(e.what()));
    }
}

// The service says why it refused in {"error": {"message": ...}} or {"error": "..."}: ": " and
// that, or nothing when the body says nothing readable.
std::string service_reason(std::string_view body) {
    try {
        const auto json = parse_json(body);
        if (!json.is_object() || !json.contains("error")) return "";
        const auto& e = json["error"];
        if (e.is_object() && e.contains("message") && e["message"].is_string())
            return ": " + e["message"].get<std::string>();
        if (e.is_string()) return ": " + e.get<std::string>();
    } catch (const std::exception&) {
    }
    return "";
}

// The transcript without the blanks around it; a reply with no words is speech not recognised.
std::string words_of_reply(std::string_view body) {
    auto text = parse_transcription_reply(body);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) throw SpeechNotRecognised("transcription: no words were heard");
    text.erase(0, first);
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

}  // namespace

std::string wav_file(const std::vector<std::int16_t>& samples, unsigned sample_rate) {
    // The format stores sizes in 32 bits, so the samples must take less than 4 GiB, header
    // included.
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    // This size leaves out the 8 bytes up to and including itself, hence 36 of the 44 header
    // bytes. For 16000 samples the data is 32000 bytes, this field 32036 and the whole file 32044.
    put_le(out, 36 + data_bytes, 4);
    out += "WAVEfmt ";
    put_le(out, 16, 4);               // size of the format block
    put_le(out, 1, 2);                // PCM
    put_le(out, 1, 2);                // one channel
    put_le(out, sample_rate, 4);      // frames a second
    put_le(out, sample_rate * 2, 4);  // bytes a second
    put_le(out, 2, 2);                // bytes a frame
    put_le(out, 16, 2);               // bits a sample
    out += "data";
    put_le(out, data_bytes, 4);
    for (const auto s : samples) put_le(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

// An empty "text" is returned as it is; transcribe() turns it into SpeechNotRecognised.
std::string parse_transcription_reply(std::string_view body) {
    nlohmann::json json;
    try {
        json = parse_json(body);
    } catch (const std::exception&) {
        throw RequestFailed("transcription: the reply is not a JSON object");
    }
    if (!json.is_object()) throw RequestFailed("transcription: the reply is not a JSON object");
    const auto text = json.find("text");
    if (text == json.end() || !text->is_string())
        throw RequestFailed("transcription: the reply has no text");
    return text->get<std::string>();
}

std::string TranscriptionHttp::transcribe(const std::vector<std::int16_t>& samples,
                                          unsigned sample_rate) {
    HttpResponse reply;
    try {
        reply = http_request(transcription_request(m_config, wav_file(samples, sample_rate)));
    } catch (const HttpError& e) {
        throw_as_listening_failure(e);
    }
    if (reply.status < 200 || reply.status >= 300)
        throw RequestFailed(
            named("HTTP " + std::to_string(reply.status) + service_reason(reply.body)));
    return words_of_reply(reply.body);
}

}  // namespace mavu::platform::net
