#include "tasks/timer_workers.h"

#include <algorithm>
#include <charconv>

#include "tasks/alarm_sound.h"

namespace mavu::tasks {
namespace {

constexpr double k_initial_wait = 1;
// Long counts wait a day at a time, so no clock is ever asked for a wait it cannot represent.
constexpr double k_longest_wait = 86400;

struct Announcement {
    const char* message;
    int seconds;
};

// How a timer shows itself, by the mode it was set in.
Announcement timer_announcement(Mode mode) {
    if (mode == Mode::Wake) return {k_timer_up_wake, 5};
    return {k_alarm_up, 10};
}

const char* ended_text(TimeUnit unit) {
    switch (unit) {
        case TimeUnit::Second:
            return "seconds ended";
        case TimeUnit::Minute:
            return "minutes ended";
        case TimeUnit::Hour:
            return "hours ended";
    }
    return "";
}

}  // namespace

double counting_seconds(TimeUnit unit, long long amount) {
    const auto n = static_cast<double>(amount);
    switch (unit) {
        case TimeUnit::Second:
            return n;
        case TimeUnit::Minute:
            return 60 * n;
        case TimeUnit::Hour:
            // The hour turns one tick after the sixtieth minute, once; after that the seconds
            // and minutes line up again every 3600 ticks.
            return amount == 0 ? 0 : 3600 * n + 1;
    }
    return 0;
}

std::optional<long long> whole_number(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end) return std::nullopt;
    return value;
}

bool count_to(platform::Clock& clock, TimeUnit unit, std::string_view amount, double initial_wait) {
    clock.sleep(initial_wait);
    const auto target = whole_number(amount);
    if (!target || *target < 0) return false;
    for (double left = counting_seconds(unit, *target); left > 0; left -= k_longest_wait)
        clock.sleep(std::min(left, k_longest_wait));
    return true;
}

void timer_worker(Services& io, const TimerJob& job, double initial_wait) {
    if (!count_to(io.clock(), job.unit, job.amount, initial_wait)) return;
    const auto shown = timer_announcement(job.mode);
    // Only the short word "sec" repeats the notification, and only in a conversation.
    const int times = job.mode == Mode::Conversation && job.unit_word == "sec" ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        io.notices.show_toast("Mavu", shown.message, shown.seconds);
        io.display().show(k_alarm_up);
    }
    io.speech.mavu_say(k_time_is_up);
    play_alarm_music(io);
}

void reminder_worker(Services& io, const TimerJob& job, double initial_wait) {
    if (!count_to(io.clock(), job.unit, job.amount, initial_wait)) return;
    io.speech.mavu_say("I am reminding you that" + job.amount + ended_text(job.unit));
    play_alarm_music(io);
}

void countdown_worker(Services& io, double initial_wait) {
    if (!count_to(io.clock(), TimeUnit::Second, std::to_string(k_countdown_amount), initial_wait))
        return;
    io.speech.mavu_say(k_your_reminder);
    io.speech.mavu_say(k_seventeen_beeps);
    play_alarm_music(io);
}

void start_timer(Services& io, TimerJob job) {
    io.clock().start_task("timer",
                          [&io, job = std::move(job)] { timer_worker(io, job, k_initial_wait); });
}

void start_reminder(Services& io, TimerJob job) {
    io.clock().start_task(
        "reminder", [&io, job = std::move(job)] { reminder_worker(io, job, k_initial_wait); });
}

void start_countdown(Services& io) {
    io.clock().start_task("countdown", [&io] { countdown_worker(io, k_initial_wait); });
}

}  // namespace mavu::tasks
