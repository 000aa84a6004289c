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

void on_volume(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    if (eol || !info) return;
    auto* stream = static_cast<PulseAudioSessions::Stream*>(userdata);
    stream->volume_known = true;
    stream->writable = info->has_volume && info->volume_writable;
    stream->volume = info->volume;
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

std::pair<std::uint64_t, std::vector<PulseAudioSessions::Stream>> PulseAudioSessions::streams_of(
    const platform::AudioSession& session) {
    const std::uint64_t now = m_connection->generation();
    {
        std::lock_guard lock(m_lock);
        const auto found = m_listed.find({session.id, session.name});
        // A session this instance has not listed is taken as an index of the connection now.
        if (found == m_listed.end()) return {now, {Stream{session, {}, {}}}};
        const Listed& listed = found->second;
        if (listed.generation == now) return {now, {listed.stream}};
        if (listed.resolved_generation == now) return {now, listed.resolved};
    }
    // Listed on an earlier connection: the server may have been restarted and given the index
    // to another stream. The program's streams are looked up afresh by what identifies it.
    auto [generation, streams] = this->streams();
    std::lock_guard lock(m_lock);
    Listed& listed = m_listed[{session.id, session.name}];
    std::vector<Stream> found;
    for (const auto& stream : streams)
        if (stream.session.name == listed.stream.session.name &&
            stream.process_id == listed.stream.process_id &&
            stream.process_host == listed.stream.process_host)
            found.push_back(stream);
    listed.resolved_generation = generation;
    listed.resolved = found;
    return {generation, found};
}

void PulseAudioSessions::set_volume(const platform::AudioSession& session, double volume) {
    set_volumes({{session, volume}});
}

void PulseAudioSessions::set_volumes(const std::vector<platform::SessionVolume>& changes) {
    for (const auto& change : changes)
        if (!(change.volume >= 0.0 && change.volume <= 1.0))
            throw std::invalid_argument("Session volume must be between 0 and 1");
    for (int attempt = 0; attempt < 2; ++attempt)
        if (try_set_volumes(changes)) return;
    const std::string what = "PulseAudio: the connection was made again twice while setting ";
    throw std::runtime_error(what + "the volume of " +
                             (changes.size() == 1 ? changes[0].session.name : "the sessions"));
}

bool PulseAudioSessions::try_set_volumes(const std::vector<platform::SessionVolume>& changes) {
    struct Target {
        Stream stream;
        double volume;
        SuccessResult result;
    };
    std::vector<Target> targets;
    std::optional<std::uint64_t> generation;
    for (const auto& change : changes) {
        auto [now, streams] = streams_of(change.session);
        if (generation && now != *generation) return false;
        generation = now;
        for (auto& stream : streams) targets.push_back({std::move(stream), change.volume, {}});
    }
    if (targets.empty()) return true;

    // Each stream's channels and balance are read first: the sessions were listed long ago,
    // and the user may have changed a balance since. All the reads go together, then all the
    // sets: two round trips for any number of streams.
    std::vector<PulseConnection::Request> requests;
    for (auto& target : targets)
        requests.push_back(
            [index = target.stream.session.id, stream = &target.stream](pa_context* c) {
                return pa_context_get_sink_input_info(c, index, on_volume, stream);
            });
    if (!m_connection->run_all_on(*generation, requests)) return false;

    requests.clear();
    const Target* refused = nullptr;
    for (auto& target : targets) {
        // A stream that ended before it was asked about is the same as one that ended before
        // it was listed.
        if (!target.stream.volume_known) continue;
        if (!target.stream.writable) {
            if (!refused) refused = &target;
            continue;
        }
        pa_cvolume volume = target.stream.volume;
        pa_cvolume_scale(&volume,
                         static_cast<pa_volume_t>(std::lround(target.volume * PA_VOLUME_NORM)));
        requests.push_back(
            [index = target.stream.session.id, volume, result = &target.result](pa_context* c) {
                return pa_context_set_sink_input_volume(c, index, &volume, store_success, result);
            });
    }
    if (!requests.empty() && !m_connection->run_all_on(*generation, requests)) return false;
    for (const auto& target : targets) {
        if (&target == refused)
            throw std::runtime_error("The volume of " + target.stream.session.name +
                                     " cannot be set");
        // Ending between the listing and the request is the same as having ended before it.
        const auto error = target.result.error;
        if (target.stream.volume_known && target.stream.writable && !target.result.success &&
            error != PA_ERR_NOENTITY)
            throw std::runtime_error("Cannot set the volume of " + target.stream.session.name +
                                     ": " + pa_strerror(error));
    }
    return true;
}

}  // namespace mavu::linux_backend
