/*
 * Reads and sets the volume of PulseAudio's default sink in decibels. Each call asks the server
 * afresh by the default sink's alias, so it follows a change of default; setting reads the current
 * channel volumes first and scales them.
 */
#include "platform/linux/master_endpoint_pulse.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace mavu::linux_backend {
namespace {

constexpr const char* k_default_sink = "@DEFAULT_SINK@";

struct SinkRequest {
    bool found = false;
    pa_cvolume volume{};
};

// The list ends with a call that has eol set and no info, which must not touch the result; if no
// sink came before it, found stays false and current_volume throws.
void on_sink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    if (eol || !info) return;
    auto* request = static_cast<SinkRequest*>(userdata);
    request->found = true;
    request->volume = info->volume;
}

}  // namespace

PulseMasterEndpoint::PulseMasterEndpoint(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection)) {}

pa_cvolume PulseMasterEndpoint::current_volume() {
    SinkRequest request;
    m_connection->run([&](pa_context* c) {
        return pa_context_get_sink_info_by_name(c, k_default_sink, on_sink, &request);
    });
    if (!request.found) throw std::runtime_error("PulseAudio: there is no default sink");
    return request.volume;
}

double PulseMasterEndpoint::level_db() {
    const pa_cvolume volume = current_volume();
    // The loudest channel stands for the whole sink.
    const double db = pa_sw_volume_to_dB(pa_cvolume_max(&volume));
    // Callers do arithmetic on the level; a muted sink's minus infinity would poison it.
    return std::isinf(db) ? -200.0 : db;
}

void PulseMasterEndpoint::set_level_db(double db) {
    pa_cvolume volume = current_volume();
    // Scaling brings the loudest channel to the new level and keeps the balance: channels at 100%
    // and 50% set to 80% become 80% and 40%.
    pa_cvolume_scale(&volume, pa_sw_volume_from_dB(db));
    SuccessResult result;
    m_connection->run([&](pa_context* c) {
        return pa_context_set_sink_volume_by_name(c, k_default_sink, &volume, store_success,
                                                  &result);
    });
    if (!result.success)
        throw std::runtime_error(std::string("PulseAudio: cannot set the master volume: ") +
                                 pa_strerror(result.error));
}

}  // namespace mavu::linux_backend
