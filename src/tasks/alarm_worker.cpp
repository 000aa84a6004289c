/*
 * Waits out an alarm's delay on its own task, then announces it by notification, display and
 * speech before the sounds.
 */
#include "tasks/alarm_worker.h"

#include "tasks/alarm_sound.h"
#include "tasks/timer_workers.h"

namespace mavu::tasks {

void thread_alarm(Services& io, double delay_seconds) {
    if (delay_seconds < 0) return;
    io.clock().sleep(delay_seconds);
    io.notices.show_toast("Mavu", k_alarm_up, 10);
    io.display().show(k_alarm_up);
    io.speech.mavu_say(k_alarm_speech);
    io.clock().sleep(2);
    play_alarm_music(io);
}

void start_alarm(Services& io, double delay_seconds) {
    // The task borrows io, which must outlive it; the delay is copied.
    io.clock().start_task("alarm", [&io, delay_seconds] { thread_alarm(io, delay_seconds); });
}

}  // namespace mavu::tasks
