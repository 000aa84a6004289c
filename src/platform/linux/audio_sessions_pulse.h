#pragma once
// Audio sessions on PulseAudio: the streams (sink inputs) playing to the default sink.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    /// taken earlier. A session listed before the connection was made again (the server may
    /// have been restarted, and its indexes with it) stands for the streams its program plays
    /// now: those of the same name, process id and host; none means it has ended. Throws
    /// std::invalid_argument for a volume outside 0..1 and std::runtime_error when the
    /// stream's volume cannot be set. Safe from every thread.
    void set_volume(const platform::AudioSession& session, double volume) override;

    /// As set_volume for each, with the requests of each kind sent before any answer is waited
    /// for: one round trip reads every stream's volume, one sets them all. A stream that refuses a
    /// volume does not keep the others from getting theirs; the first failure, in the order
    /// given, is thrown once all were sent.
    void set_volumes(const std::vector<platform::SessionVolume>& changes) override;

    /// A stream as listed, with what identifies its program across connections.
    struct Stream {
        platform::AudioSession session;
        std::optional<std::string> process_id;
        std::optional<std::string> process_host;
        /// The volume as the server told it just before a change (channels and balance).
        bool volume_known = false;
        bool writable = false;
        pa_cvolume volume{};
    };

  private:
    struct Listed {
        std::uint64_t generation = 0;  ///< of the connection the index was learnt on
        Stream stream;
        std::uint64_t resolved_generation = 0;  ///< of the streams looked up afresh, if any
        std::vector<Stream> resolved;
    };

    /// The default sink's streams now, and the generation of the connection they are from.
    std::pair<std::uint64_t, std::vector<Stream>> streams();
    /// The streams a session stands for now, and their generation.
    std::pair<std::uint64_t, std::vector<Stream>> streams_of(const platform::AudioSession& session);
    /// false when the connection was made again before every request went (then none of those
    /// left went; the caller starts again).
    bool try_set_volumes(const std::vector<platform::SessionVolume>& changes);

    std::shared_ptr<PulseConnection> m_connection;
    std::mutex m_lock;
    /// Every session listed, by index and name (an index alone may come back on a new server).
    std::map<std::pair<std::uint32_t, std::string>, Listed> m_listed;
};

}  // namespace mavu::linux_backend
