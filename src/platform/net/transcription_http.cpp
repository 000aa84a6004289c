#include "platform/net/transcription_http.h"

#include <array>
#include <memory>

#include "platform/errors.h"

namespace mavu::platform::net {
namespace {

void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Sink {
    std::string body;
    std::size_t cap = 0;
    bool too_large = false;
};

size_t keep_reply(char* data, size_t size, size_t count, void* sink) {
    auto* s = static_cast<Sink*>(sink);
    if (s->body.size() + size * count > s->cap) {
        s->too_large = true;
        return 0;
    }
    s->body.append(data, size * count);
    return size * count;
}

}  // namespace

std::string wav_file(const std::vector<std::int16_t>& samples, unsigned sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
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
    const auto& c = m_config;
    // Should a reply repeat the key, the log and the window mask it (secrets::masked).
    const auto named = [](const std::string& text) { return "transcription: " + text; };
    CurlHandle handle;
    try {
        handle = make_curl_handle(c.host + "/v1/audio/transcriptions", c.limits,
                                  c.api_key.empty() ? Secret::None : Secret::Held);
    } catch (const HttpError& e) {
        throw RequestFailed(named(e.what()));
    }
    CURL* curl = handle.get();

    const std::string wav = wav_file(samples, sample_rate);
    std::unique_ptr<curl_mime, MimeDeleter> form(curl_mime_init(curl));
    if (!form) throw RequestFailed("transcription: cannot prepare the form");
    curl_mimepart* file = curl_mime_addpart(form.get());
    curl_mime_name(file, "file");
    curl_mime_filename(file, "phrase.wav");
    curl_mime_type(file, "audio/wav");
    curl_mime_data(file, wav.data(), wav.size());
    curl_mimepart* model = curl_mime_addpart(form.get());
    curl_mime_name(model, "model");
    curl_mime_data(model, c.model.c_str(), CURL_ZERO_TERMINATED);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form.get());

    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(nullptr, "Accept: application/json"));
    if (!c.api_key.empty()) {
        const std::string authorization = "Authorization: Bearer " + c.api_key;
        curl_slist* grown = curl_slist_append(headers.get(), authorization.c_str());
        if (!grown) throw RequestFailed("transcription: cannot prepare the request headers");
        (void)headers.release();
        headers.reset(grown);
    }
    if (!headers) throw RequestFailed("transcription: cannot prepare the request headers");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    Sink sink;
    sink.cap = c.limits.max_body_bytes;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_reply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    std::array<char, CURL_ERROR_SIZE> error{};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error.data());

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        const char* refusal = redirect_refusal(curl);
        const std::string why = sink.too_large ? "the reply is larger than allowed"
                                : refusal      ? std::string(refusal)
                                : error[0]     ? std::string(error.data())
                                               : std::string(curl_easy_strerror(code));
        switch (code) {
            case CURLE_OPERATION_TIMEDOUT:
                throw ConnectionTimedOut(named(why));
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_GOT_NOTHING:
            case CURLE_PARTIAL_FILE:
                if (!sink.too_large) throw ConnectionReset(named(why));
                [[fallthrough]];
            default:
                throw RequestFailed(named(why));
        }
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        // The service says why in {"error": {"message": ...}}; keep that.
        std::string why = "HTTP " + std::to_string(status);
        try {
            const auto json = parse_json(sink.body);
            if (json.is_object() && json.contains("error")) {
                const auto& e = json["error"];
                if (e.is_object() && e.contains("message") && e["message"].is_string())
                    why += ": " + e["message"].get<std::string>();
                else if (e.is_string())
                    why += ": " + e.get<std::string>();
            }
        } catch (const std::exception&) {
        }
        throw RequestFailed(named(why));
    }
    auto text = parse_transcription_reply(sink.body);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) throw SpeechNotRecognised("transcription: no words were heard");
    text.erase(0, first);
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

}  // namespace mavu::platform::net
