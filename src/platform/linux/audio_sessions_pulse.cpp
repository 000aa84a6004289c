#include "platform/linux/audio_sessions_pulse.h"

#include <unistd.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace mavu::linux_backend {
namespace {

constexpr const char* k_default_sink = "@DEFAULT_SINK@";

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

// What the server lists now: the default sink's streams, with what identifies their program.
struct Snapshot {
    std::uint32_t sink = PA_INVALID_INDEX;
    std::vector<PulseAudioSessions::Stream> streams;
};

void on_sink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    if (eol || !info) return;
    static_cast<Snapshot*>(userdata)->sink = info->index;
}

void on_sink_input(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    auto* snapshot = static_cast<Snapshot*>(userdata);
    if (eol || !info || info->sink != snapshot->sink) return;
    snapshot->streams.push_back({{info->index, session_name(*info), is_own(*info)},
                                 property(info->proplist, PA_PROP_APPLICATION_PROCESS_ID),
                                 property(info->proplist, PA_PROP_APPLICATION_PROCESS_HOST)});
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

std::pair<std::uint64_t, std::vector<PulseAudioSessions::Stream>> PulseAudioSessions::streams() {
    // The sink's index is only good on the connection it was learnt on: when the connection is
    // made again between the two requests, they are sent again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Snapshot snapshot;
        const std::uint64_t generation = m_connection->run([&](pa_context* c) {
            return pa_context_get_sink_info_by_name(c, k_default_sink, on_sink, &snapshot);
        });
        if (snapshot.sink == PA_INVALID_INDEX) return {generation, {}};  // no output device
        if (m_connection->run_on(generation, [&](pa_context* c) {
                return pa_context_get_sink_input_info_list(c, on_sink_input, &snapshot);
            }))
            return {generation, std::move(snapshot.streams)};
    }
    throw std::runtime_error("PulseAudio: the connection was made again twice while listing");
}

std::vector<platform::AudioSession> PulseAudioSessions::list() {
    auto [generation, streams] = this->streams();
    std::vector<platform::AudioSession> sessions;
    std::lock_guard lock(m_lock);
    for (auto& stream : streams) {
        m_listed[{stream.session.id, stream.session.name}] = Listed{generation, stream, 0, {}};
        sessions.push_back(std::move(stream.session));
    }
    return sessions;
}

std::pair<std::uint64_t, std::vector<std::uint32_t>> PulseAudioSessions::streams_of(
    const platform::AudioSession& session) {
    const std::uint64_t now = m_connection->generation();
    {
        std::lock_guard lock(m_lock);
        const auto found = m_listed.find({session.id, session.name});
        // A session this instance has not listed is taken as an index of the connection now.
        if (found == m_listed.end()) return {now, {session.id}};
        const Listed& listed = found->second;
        if (listed.generation == now) return {now, {session.id}};
        if (listed.resolved_generation == now) return {now, listed.resolved};
    }
    // Listed on an earlier connection: the server may have been restarted and given the index
    // to another stream. The program's streams are looked up afresh by what identifies it.
    auto [generation, streams] = this->streams();
    std::lock_guard lock(m_lock);
    Listed& listed = m_listed[{session.id, session.name}];
    std::vector<std::uint32_t> indexes;
    for (const auto& stream : streams)
        if (stream.session.name == listed.stream.session.name &&
            stream.process_id == listed.stream.process_id &&
            stream.process_host == listed.stream.process_host)
            indexes.push_back(stream.session.id);
    listed.resolved_generation = generation;
    listed.resolved = indexes;
    return {generation, indexes};
}

void PulseAudioSessions::set_volume(const platform::AudioSession& session, double volume) {
    if (!(volume >= 0.0 && volume <= 1.0))
        throw std::invalid_argument("Session volume must be between 0 and 1");
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto [generation, indexes] = streams_of(session);
        bool current = true;
        for (const std::uint32_t index : indexes)
            if (!(current = set_stream_volume(generation, index, session.name, volume))) break;
        if (current) return;
    }
    const std::string what = "PulseAudio: the connection was made again twice while setting ";
    throw std::runtime_error(what + "the volume of " + session.name);
}

bool PulseAudioSessions::set_stream_volume(std::uint64_t generation, std::uint32_t index,
                                           const std::string& name, double volume) {
    VolumeRequest request;
    if (!m_connection->run_on(generation, [&](pa_context* c) {
            return pa_context_get_sink_input_info(c, index, on_volume, &request);
        }))
        return false;
    if (!request.found) return true;  // the stream has ended
    if (!request.writable) throw std::runtime_error("The volume of " + name + " cannot be set");
    const auto level = static_cast<pa_volume_t>(std::lround(volume * PA_VOLUME_NORM));
    pa_cvolume target = request.volume;
    pa_cvolume_scale(&target, level);
    SuccessResult result;
    if (!m_connection->run_on(generation, [&](pa_context* c) {
            return pa_context_set_sink_input_volume(c, index, &target, store_success, &result);
        }))
        return false;
    // Ending between the two requests is the same as having ended before them.
    if (!result.success && result.error != PA_ERR_NOENTITY)
        throw std::runtime_error("Cannot set the volume of " + name + ": " +
                                 pa_strerror(result.error));
    return true;
}

}  // namespace mavu::linux_backend
