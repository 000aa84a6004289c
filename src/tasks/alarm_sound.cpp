#include "tasks/alarm_sound.h"

namespace mavu::tasks {
namespace {

void set_sessions(Services& io, double others, double own) {
    for (const auto& s : io.speech.sessions()) io.os.sessions->set_volume(s, s.own ? own : others);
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
