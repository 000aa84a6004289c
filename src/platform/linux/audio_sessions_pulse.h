#pragma once
// Audio sessions on PulseAudio: the streams (sink inputs) playing to the default sink.

#include <memory>

#include "platform/audio_sessions.h"
#include "platform/linux/pulse_connection.h"

namespace mavu::linux_backend {

class PulseAudioSessions final : public platform::AudioSessions {
  public:
    explicit PulseAudioSessions(std::shared_ptr<PulseConnection> connection);

    /// The sink inputs of the default sink now, in the server's order. A session's id is the
    /// sink input's index, its name the owning program (application.process.binary, else
    /// application.name, else the stream's name), and it is own when application.process.id
    /// (and application.process.host, where given) are this process's. Safe from every thread;
    /// throws std::runtime_error when the server cannot be asked.
    std::vector<platform::AudioSession> list() override;

    /// Scales the stream's channel volumes so that the loudest one is volume × 100 % (the
    /// mixer's percentage), keeping the balance between channels. A session whose stream has
    /// ended is left alone without an error: like a desktop session it may still be in a list
    /// taken earlier. Throws std::invalid_argument for a volume outside 0..1 and
    /// std::runtime_error when the stream's volume cannot be set. Safe from every thread.
    void set_volume(const platform::AudioSession& session, double volume) override;

  private:
    std::shared_ptr<PulseConnection> m_connection;
};

}  // namespace mavu::linux_backend
