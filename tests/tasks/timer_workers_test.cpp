// Tick counting, the timer, reminder, countdown and alarm workers, and the alarm sound sequence,
// on the simulated clock.

#include "tasks/timer_workers.h"

#include <gtest/gtest.h>

#include "support/sim_harness.h"
#include "tasks/alarm_sound.h"
#include "tasks/alarm_worker.h"

namespace mavu::tasks {
namespace {

using testing::SimHarness;

// The reference count: the seconds, minutes and hours counters as they advance tick by tick.
long long ticks_to_reach(TimeUnit unit, long long amount) {
    // Plays the counters forward one tick at a time, as a slow but independent answer to compare
    // counting_seconds with. The amount must be zero or more, because the loop ends only when the
    // chosen counter equals it exactly.
    long long ticks = 0, seconds = 0, minutes = 0, hours = 0;
    const auto count = [&] {
        return unit == TimeUnit::Second ? ticks : unit == TimeUnit::Minute ? minutes : hours;
    };
    while (count() != amount) {
        ++ticks;
        // The hour rollover sits in the else branch, so it cannot happen on the tick that
        // completes a minute. Tick 3600 brings minutes to 60, and tick 3601 turns that into the
        // first hour. The second hour follows at 7201, so the extra tick is added once and not per
        // hour.
        if (++seconds == 60) {
            seconds = 0;
            ++minutes;
        } else if (unit == TimeUnit::Hour && minutes == 60) {
            // Minutes are reset only when counting hours. When counting minutes they run on past
            // 60, which is how 61 minutes can be reached at tick 3660.
            minutes = 0;
            ++hours;
        }
    }
    return ticks;
}

TEST(CountingSeconds, MatchTheTickByTickCount) {
    const struct {
        TimeUnit unit;
        long long amount;
        double seconds;
    } cases[] = {
        {TimeUnit::Second, 0, 0},     {TimeUnit::Second, 10, 10}, {TimeUnit::Second, 61, 61},
        {TimeUnit::Minute, 0, 0},     {TimeUnit::Minute, 1, 60},  {TimeUnit::Minute, 2, 120},
        {TimeUnit::Minute, 61, 3660}, {TimeUnit::Hour, 0, 0},     {TimeUnit::Hour, 1, 3601},
        {TimeUnit::Hour, 2, 7201},    {TimeUnit::Hour, 3, 10801}, {TimeUnit::Hour, 5, 18001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.unit)) + " " + std::to_string(c.amount));
        EXPECT_EQ(counting_seconds(c.unit, c.amount), c.seconds);
        // The same expected value is checked against the loop, which keeps the table and the
        // reference count from drifting apart.
        EXPECT_EQ(ticks_to_reach(c.unit, c.amount), static_cast<long long>(c.seconds));
    }
    // Far too many ticks to simulate, so only the formula is checked: 3600 times 10^12, plus the
    // one extra tick. The sum is below 2^53, so a double still holds the final 1 exactly.
    EXPECT_EQ(counting_seconds(TimeUnit::Hour, 1000000000000LL), 3.6e15 + 1);
}

TEST(WholeNumber, AcceptsASignAndDigitsOnly) {
    const struct {
        const char* text;
        std::optional<long long> value;
    } cases[] = {
        {"5", 5},
        {"05", 5},
        {"+5", 5},
        {"-3", -3},
        {"-0", 0},
        {"0", 0},
        {"", std::nullopt},
        {"5 please", std::nullopt},
        {" 5", std::nullopt},
        {"5.0", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"++5", std::nullopt},
        {"five", std::nullopt},
        {"call mom 10", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // The whole text has to be a number: a leading space, trailing words or a second sign give no
    // value. Twenty nines are all digits but exceed the largest long long, about 9.2e18, and give
    // no value either.
    for (const auto& c : cases) EXPECT_EQ(whole_number(c.text), c.value) << c.text;
}

TEST(CountTo, WaitsTheInitialSecondThenTheTicks) {
    // The expected time is the initial second plus the counted ticks, so 2 hours take 1 + 7201 =
    // 7202 s. Amounts that are rejected still cost that first second: "5 please", the empty text
    // and the negative -5 all end at 1 s with false.
    const struct {
        TimeUnit unit;
        const char* amount;
        bool reached;
        double seconds;
    } cases[] = {
        {TimeUnit::Second, "10", true, 11},       {TimeUnit::Second, "0", true, 1},
        {TimeUnit::Minute, "2", true, 121},       {TimeUnit::Hour, "1", true, 3602},
        {TimeUnit::Hour, "2", true, 7202},        {TimeUnit::Hour, "48", true, 172802},
        {TimeUnit::Second, "5 please", false, 1}, {TimeUnit::Minute, "-5", false, 1},
        {TimeUnit::Second, "", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        SimHarness h;
        // Starts as the opposite of the expected answer, so the check cannot pass unless count_to
        // really assigned it.
        bool reached = !c.reached;
        h.run([&] { reached = count_to(h.services().clock(), c.unit, c.amount, 1); });
        EXPECT_EQ(reached, c.reached);
        EXPECT_DOUBLE_EQ(h.elapsed_seconds(), c.seconds);
    }
}

// Builds the trace lines of one full run through k_alarm_sounds, in order. The worker tests append
// it to their announcements.
std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (auto f : k_alarm_sounds) out.push_back("play\t" + std::string(f));
    return out;
}

// The first list is taken by value, so the insertion changes a copy and the caller's list stays as
// it was.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The unit word is kept apart from the unit because the announcement depends on the word as typed:
// "sec" and "seconds" are both TimeUnit::Second but do not give the same lines in conversation
// mode.
struct AnnouncementCase {
    Mode mode;
    const char* unit_word;
    TimeUnit unit;
    std::vector<std::string> before_sounds;  ///< notify, show and say lines, in order
};

TEST(TimerWorker, AnnouncesByTheModeItWasSetIn) {
    const std::string up = "show\tAlarm time is up, wake up!";
    const std::string beep = "say\t215\tTime is up, beep beep beep beep beep beep beep beep";
    // Wake mode gives the short notification with 5, conversation mode the longer one with 10. In
    // conversation mode "sec" repeats the notify and show pair, yet the beeps are spoken once; in
    // wake mode "sec" and "seconds" behave alike.
    const AnnouncementCase cases[] = {
        {Mode::Wake, "seconds", TimeUnit::Second, {"notify\tMavu\tTimer is up!\t5", up, beep}},
        {Mode::Wake, "sec", TimeUnit::Second, {"notify\tMavu\tTimer is up!\t5", up, beep}},
        {Mode::Conversation,
         "seconds",
         TimeUnit::Second,
         {"notify\tMavu\tAlarm time is up, wake up!\t10", up, beep}},
        {Mode::Conversation,
         "sec",
         TimeUnit::Second,
         {"notify\tMavu\tAlarm time is up, wake up!\t10", up,
          "notify\tMavu\tAlarm time is up, wake up!\t10", up, beep}},
        {Mode::Conversation,
         "mins",
         TimeUnit::Minute,
         {"notify\tMavu\tAlarm time is up, wake up!\t10", up, beep}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit_word);
        SimHarness h;
        h.run([&] { timer_worker(h.services(), {c.unit, c.unit_word, "1", c.mode}, 1); });
        // Comparing one list over all four kinds also fixes their order, with the sounds coming
        // after every announcement.
        EXPECT_EQ(h.events({"notify", "show", "say", "play"}), joined(c.before_sounds, sounds()));
    }
}

TEST(TimerWorker, AnnouncesAfterTheAmountAndEndsSilentlyOnANonNumber) {
    SimHarness h;
    h.run([&] { timer_worker(h.services(), {TimeUnit::Second, "seconds", "10", Mode::Wake}, 1); });
    // The notification comes after the initial second and the ten counted ones, 1 + 10 = 11 s.
    const auto timed = h.timed_events({"notify"});
    ASSERT_EQ(timed.size(), 1u);
    EXPECT_EQ(timed[0], "11.000\tnotify\tMavu\tTimer is up!\t5");

    // A separate harness begins with an empty trace, so the first timer's events cannot hide or
    // mimic output from this one.
    SimHarness silent;
    silent.run([&] {
        timer_worker(silent.services(), {TimeUnit::Minute, "minutes", "5 please", Mode::Wake}, 1);
    });
    EXPECT_TRUE(silent.events({"notify", "show", "say", "play"}).empty());
}

TEST(ReminderWorker, SaysWhichAmountEnded) {
    // The amount is spoken as the text that was given, with no spaces around it, so "+3" keeps its
    // sign although it counts as 3. The times include the initial second: 5 minutes end at 1 + 300
    // = 301 s.
    const struct {
        TimeUnit unit;
        const char* amount;
        const char* said;
        double at;
    } cases[] = {
        {TimeUnit::Second, "10", "I am reminding you that10seconds ended", 11},
        {TimeUnit::Minute, "5", "I am reminding you that5minutes ended", 301},
        {TimeUnit::Hour, "2", "I am reminding you that2hours ended", 7202},
        {TimeUnit::Second, "+3", "I am reminding you that+3seconds ended", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        SimHarness h;
        h.run([&] {
            reminder_worker(h.services(), {c.unit, "", c.amount, Mode::Conversation}, 1);
        });
        EXPECT_EQ(h.events({"notify", "show", "say", "play"}),
                  joined({std::string("say\t215\t") + c.said}, sounds()));
        // The speech starts after the 0.2 s of ducking.
        EXPECT_EQ(h.timed_events({"say"}).at(0).substr(0, h.timed_events({"say"})[0].find('\t')),
                  sim::Trace::seconds(static_cast<long long>((c.at + 0.2) * 1e6)));
    }
}

TEST(CountdownWorker, SaysYourReminderAfter601Seconds) {
    SimHarness h;
    h.run([&] { countdown_worker(h.services(), 1); });
    EXPECT_EQ(h.events({"notify", "show", "say", "play"}),
              joined({"say\t215\tYour reminder", std::string("say\t215\t") + k_seventeen_beeps},
                     sounds()));
    // 601 s of waiting, the initial second and ten minutes, plus 0.2 s of ducking before the
    // speech begins.
    EXPECT_EQ(h.timed_events({"say"}).at(0), "601.200\tsay\t215\tYour reminder");
    int beeps = 0;
    // Walks the text word by word, shrinking the view from the front until nothing is left.
    for (std::string_view s = k_seventeen_beeps; !s.empty();) {
        const auto sp = s.find(' ');
        const auto word = s.substr(0, sp);
        beeps += word == "Beep" || word == "beep";
        // The last word has no space after it. Without this case npos + 1 would wrap round to 0,
        // the view would never shrink and the loop would not end.
        s = sp == std::string_view::npos ? std::string_view() : s.substr(sp + 1);
    }
    EXPECT_EQ(beeps, 17);
}

TEST(AlarmWorker, RingsAfterTheDelayAndNeverForAPastTime) {
    SimHarness h;
    // The delay is in seconds and may be fractional. No initial second is added here, so the
    // notification comes at exactly 90.5.
    h.run([&] { thread_alarm(h.services(), 90.5); });
    EXPECT_EQ(
        h.events({"notify", "show", "say", "play"}),
        joined({"notify\tMavu\tAlarm time is up, wake up!\t10", "show\tAlarm time is up, wake up!",
                "say\t215\tAlarm time is up, wake up! Beep beep beep beep beep beep beep beep"},
               sounds()));
    // With a single notification, index 1 is the first sound: 90.5 + 10 + 0.2 + 3.907 + 0.8 + 2 =
    // 107.407, where 14 words at 215 a minute take 3.907 s.
    const auto timed = h.timed_events({"notify", "play"});
    EXPECT_EQ(timed.front().substr(0, 6), "90.500");
    // 10 s notification, 0.2 s ducking, 14 words at 215 a minute, 0.8 s ramp, then 2 s.
    EXPECT_EQ(timed.at(1).substr(0, timed.at(1).find('\t')), "107.407");

    SimHarness past;
    // A negative delay returns without sleeping, which the elapsed time of 0 confirms.
    past.run([&] { thread_alarm(past.services(), -0.25); });
    EXPECT_TRUE(past.events({"notify", "show", "say", "play"}).empty());
    EXPECT_DOUBLE_EQ(past.elapsed_seconds(), 0);
}

// Two workers at once each count against the amount they were started with.
TEST(TimerWorker, AnOlderWorkerKeepsItsOwnAmount) {
    SimHarness h;
    h.run([&] {
        start_reminder(h.services(), {TimeUnit::Second, "seconds", "30", Mode::Conversation});
        // start_reminder returns without waiting for its count, so the second one starts at 5 s
        // and speaks at 5 + 1 + 3 + 0.2 = 9.2, ahead of the first at 1 + 30 + 0.2 = 31.2.
        h.services().clock().sleep(5);
        start_reminder(h.services(), {TimeUnit::Second, "seconds", "3", Mode::Conversation});
        // Carries the simulated time well past both announcements.
        h.services().clock().sleep(200);
    });
    const auto said = h.timed_events({"say"});
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "9.200\tsay\t215\tI am reminding you that3seconds ended");
    EXPECT_EQ(said[1], "31.200\tsay\t215\tI am reminding you that30seconds ended");
}

TEST(AlarmSound, DucksRaisesPlaysThenPutsEverythingBack) {
    // Master volume set to 90 (it reads back 91): the raise stops at the top, which reads back
    // 99, and the lowering takes 30 off that, so it ends about 20 lower than it started.
    SimHarness h("session music\nsession self\n");
    h.services().volume.set_volume(90);
    h.run([&] { play_alarm_music(h.services()); });
    // The first endpoint line comes from the set_volume call above, made before the run. The
    // sequence itself starts with lowering the other session; the program's own session stays at
    // full level.
    std::vector<std::string> expected = {"endpoint\t-1.3480\t91", "session\tmusic\t0.10",
                                         "session\tself\t1.00", "endpoint\t-0.1553\t99"};
    expected = joined(expected, sounds());
    expected =
        joined(expected, {"endpoint\t-4.7212\t69", "session\tmusic\t1.00", "session\tself\t1.00"});
    EXPECT_EQ(h.events({"endpoint", "session", "play"}), expected);
    EXPECT_DOUBLE_EQ(h.elapsed_seconds(), 50);  // ten sounds of 5 s
}

// Passes sounds on to the real player until the third call, which throws instead and so leaves no
// play line in the trace.
class FailingPlayer final : public platform::SoundPlayer {
  public:
    explicit FailingPlayer(platform::SoundPlayer& real) : m_real(real) {}
    void play(const std::string& file) override {
        if (++played == 3) throw std::runtime_error("cannot open " + file);
        m_real.play(file);
    }
    int played = 0;

  private:
    platform::SoundPlayer& m_real;
};

TEST(AlarmSound, AFailingSoundEndsTheSequenceAndLeavesTheVolumes) {
    SimHarness h("session music\n");
    // The harness's own player has to be picked up before the next line replaces it; in the other
    // order the wrapper would forward to itself.
    FailingPlayer player(*h.sim().services().sound);
    h.sim().services().sound = &player;
    h.run([&] { play_alarm_music(h.services()); });
    // The failure ends up as a debug log line after two played sounds. No endpoint or session line
    // follows it, so the music stays at 0.10 and the master volume at 80.
    EXPECT_EQ(h.events({"endpoint", "session", "play", "log"}),
              (std::vector<std::string>{"session\tmusic\t0.10", "endpoint\t-2.8496\t80",
                                        "play\t" + std::string(k_alarm_sounds[0]),
                                        "play\t" + std::string(k_alarm_sounds[1]),
                                        "log\tDEBUG\tcannot open C:/Windows/Media/Alarm03.wav"}));
}

}  // namespace
}  // namespace mavu::tasks
