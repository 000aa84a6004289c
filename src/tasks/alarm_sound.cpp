#include "tasks/alarm_sound.h"

namespace mavu::tasks {
namespace {

void set_sessions(Services& io, double others, double own) {
    std::vector<platform::SessionVolume> changes;
    for (const auto& s : io.speech.sessions()) changes.push_back({s, s.own ? own : others});
    io.os.sessions->set_volumes(changes);
}

}  // namespace

void play_alarm_music(Services& io) {
    try {
        // No ramp here, unlike speech: the alarm cuts in at once.
        set_sessions(io, 0.1, 1.0);
        io.volume.raise_volume(k_alarm_volume_boost);
        for (auto file : k_alarm_sounds) io.os.sound->play(std::string(file));
        // The lowering starts from the level read back after the raise, so from near the top
        // the volume ends lower than it started.
        io.volume.lower_volume(k_alarm_volume_boost);
        set_sessions(io, 1.0, 1.0);
    } catch (const std::exception& e) {
        io.log().debug(e.what());
    }
}

}  // namespace mavu::tasks
