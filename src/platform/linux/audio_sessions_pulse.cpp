#include "platform/linux/audio_sessions_pulse.h"

#include <unistd.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace mavu::linux_backend {
namespace {

constexpr const char* k_default_sink = "@DEFAULT_SINK@";

struct ListRequest {
    std::uint32_t sink = PA_INVALID_INDEX;
    std::vector<platform::AudioSession> sessions;
};

std::optional<std::string> property(const pa_proplist* props, const char* key) {
    const char* value = pa_proplist_gets(props, key);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string host_name() {
    char name[256] = {};
    return pa_get_host_name(name, sizeof name) ? std::string(name) : std::string();
}

// The program a stream belongs to, in the order of how well each key names it.
std::string session_name(const pa_sink_input_info& info) {
    for (const char* key : {PA_PROP_APPLICATION_PROCESS_BINARY, PA_PROP_APPLICATION_NAME})
        if (auto value = property(info.proplist, key)) return *value;
    return info.name ? info.name : "";
}

bool is_own(const pa_sink_input_info& info) {
    const auto pid = property(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (!pid || *pid != std::to_string(getpid())) return false;
    const auto host = property(info.proplist, PA_PROP_APPLICATION_PROCESS_HOST);
    return !host || *host == host_name();
}

void on_sink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    if (eol || !info) return;
    static_cast<ListRequest*>(userdata)->sink = info->index;
}

void on_sink_input(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    auto* request = static_cast<ListRequest*>(userdata);
    if (eol || !info || info->sink != request->sink) return;
    request->sessions.push_back({info->index, session_name(*info), is_own(*info)});
}

struct VolumeRequest {
    bool found = false;
    bool writable = false;
    pa_cvolume volume{};
};

void on_volume(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    if (eol || !info) return;
    auto* request = static_cast<VolumeRequest*>(userdata);
    request->found = true;
    request->writable = info->has_volume && info->volume_writable;
    request->volume = info->volume;
}

}  // namespace

PulseAudioSessions::PulseAudioSessions(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection)) {}

std::vector<platform::AudioSession> PulseAudioSessions::list() {
    ListRequest request;
    m_connection->run([&](pa_context* c) {
        return pa_context_get_sink_info_by_name(c, k_default_sink, on_sink, &request);
    });
    if (request.sink == PA_INVALID_INDEX) return {};  // no output device at all
    m_connection->run([&](pa_context* c) {
        return pa_context_get_sink_input_info_list(c, on_sink_input, &request);
    });
    return request.sessions;
}

void PulseAudioSessions::set_volume(const platform::AudioSession& session, double volume) {
    if (!(volume >= 0.0 && volume <= 1.0))
        throw std::invalid_argument("Session volume must be between 0 and 1");
    VolumeRequest request;
    m_connection->run([&](pa_context* c) {
        return pa_context_get_sink_input_info(c, session.id, on_volume, &request);
    });
    if (!request.found) return;  // the stream has ended
    if (!request.writable)
        throw std::runtime_error("The volume of " + session.name + " cannot be set");
    const auto level = static_cast<pa_volume_t>(std::lround(volume * PA_VOLUME_NORM));
    pa_cvolume target = request.volume;
    pa_cvolume_scale(&target, level);
    SuccessResult result;
    m_connection->run([&](pa_context* c) {
        return pa_context_set_sink_input_volume(c, session.id, &target, store_success, &result);
    });
    // Ending between the two requests is the same as having ended before them.
    if (!result.success && result.error != PA_ERR_NOENTITY)
        throw std::runtime_error("Cannot set the volume of " + session.name + ": " +
                                 pa_strerror(result.error));
}

}  // namespace mavu::linux_backend
