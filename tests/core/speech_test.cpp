#include "core/speech.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/sim_fixture.h"

namespace mavu {
namespace {

// Only the lines of the given kinds, without their times.
std::string kinds(const std::string& trace, std::initializer_list<std::string> wanted) {
    std::string out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        const auto rest = line.substr(tab + 1);
        for (const auto& k : wanted)
            if (rest.rfind(k + "\t", 0) == 0) out += rest + "\n";
    }
    return out;
}

TEST(SpeechTest, DuckingSequenceAroundOneReply) {
    testing::SimFixture f("session Music\nsession self\n");
    f.run([&] { f.services().speech.mavu_say(""); });  // an empty text still ducks
    EXPECT_EQ(f.trace(),
              "0.000\tsession\tMusic\t0.75\n0.000\tsession\tself\t0.75\n"
              "0.100\tsession\tMusic\t0.50\n0.100\tsession\tself\t0.50\n"
              "0.200\tsession\tMusic\t0.10\n0.200\tsession\tself\t1.00\n"
              "0.200\tendpoint\t-4.5434\t70\n0.200\tsay\t200\t\n0.200\tendpoint\t-8.4258\t50\n"
              "0.200\tsession\tMusic\t0.10\n0.300\tsession\tMusic\t0.25\n"
              "0.400\tsession\tMusic\t0.40\n0.500\tsession\tMusic\t0.50\n"
              "0.600\tsession\tMusic\t0.60\n0.700\tsession\tMusic\t0.70\n"
              "0.800\tsession\tMusic\t0.80\n0.900\tsession\tMusic\t0.90\n"
              "1.000\tsession\tMusic\t1.00\n1.000\tsession\tself\t1.00\n");
}

TEST(SpeechTest, ToneAppliesToOneReplyOnly) {
    testing::SimFixture f;
    f.run([&] {
        auto& speech = f.services().speech;
        speech.configure();
        speech.mavu_say("slow", Tone{175});
        speech.mavu_say("in Russian", Tone{195, k_russian_voice});
        speech.mavu_say("normal");
    });
    EXPECT_EQ(kinds(f.trace(), {"say", "voice"}),
              std::string("voice\t") + sim::Trace::escape(k_english_voice) + "\n" +
                  "say\t175\tslow\n" + "voice\t" + sim::Trace::escape(k_russian_voice) + "\n" +
                  "say\t195\tin Russian\n" + "voice\t" + sim::Trace::escape(k_english_voice) +
                  "\n" + "say\t215\tnormal\n");
}

TEST(SpeechTest, OverlappingRepliesNeverInterleave) {
    testing::SimFixture f("session Music\n");
    f.run([&] {
        auto& clock = f.services().clock();
        clock.start_task("worker", [&] { f.services().speech.mavu_say("from a worker"); });
        clock.sleep(0.05);  // the worker is half-way through its ducking
        f.services().speech.mavu_say("from the loop");
        clock.sleep(5);
    });
    const auto lines = kinds(f.trace(), {"say", "endpoint"});
    EXPECT_EQ(lines,
              "endpoint\t-4.5434\t70\nsay\t200\tfrom a worker\nendpoint\t-8.4258\t50\n"
              "endpoint\t-4.5434\t70\nsay\t200\tfrom the loop\nendpoint\t-8.4258\t50\n");
}

// Sessions on a server that takes 30 ms to answer each batch of changes, as a busy one does.
struct SlowSessions : platform::AudioSessions {
    SlowSessions(platform::AudioSessions& inner, platform::Clock& clock)
        : inner(inner), clock(clock) {}
    std::vector<platform::AudioSession> list() override { return inner.list(); }
    void set_volume(const platform::AudioSession& s, double volume) override {
        set_volumes({{s, volume}});
    }
    void set_volumes(const std::vector<platform::SessionVolume>& changes) override {
        clock.sleep(0.03);
        inner.set_volumes(changes);
    }
    platform::AudioSessions& inner;
    platform::Clock& clock;
};

TEST(SpeechTest, RequestTimeComesOutOfTheRampsWaits) {
    testing::SimFixture f("session Music\nsession self\n");
    platform::Platform os = f.sim().services();
    SlowSessions slow(*os.sessions, *os.clock);
    os.sessions = &slow;
    Services services(os, Resources{}, Settings{});
    f.run([&] { services.speech.mavu_say(""); });
    // Each step is answered 30 ms after it starts; the steps still start 100 ms apart, and
    // other programs are back at full volume 0.8 s after the reply (plus the last answer).
    EXPECT_EQ(kinds(f.trace(), {"session"}),
              "session\tMusic\t0.75\nsession\tself\t0.75\n"
              "session\tMusic\t0.50\nsession\tself\t0.50\n"
              "session\tMusic\t0.10\nsession\tself\t1.00\n"
              "session\tMusic\t0.10\nsession\tMusic\t0.25\nsession\tMusic\t0.40\n"
              "session\tMusic\t0.50\nsession\tMusic\t0.60\nsession\tMusic\t0.70\n"
              "session\tMusic\t0.80\nsession\tMusic\t0.90\n"
              "session\tMusic\t1.00\nsession\tself\t1.00\n");
    std::vector<std::string> times;
    std::istringstream in(f.trace());
    for (std::string line; std::getline(in, line);)
        if (line.find("\tsession\tMusic\t") != std::string::npos)
            times.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(times,
              (std::vector<std::string>{"0.030", "0.130", "0.230", "0.260", "0.360", "0.460",
                                        "0.560", "0.660", "0.760", "0.860", "0.960", "1.060"}));
}

struct BrokenSessions : platform::AudioSessions {
    std::vector<platform::AudioSession> list() override { return {{1, "Music", false}}; }
    void set_volume(const platform::AudioSession&, double) override {
        throw std::runtime_error("session gone");
    }
};

TEST(SpeechTest, AFailureInTheSequenceSpeaksTheErrorDirectly) {
    testing::SimFixture f;
    BrokenSessions broken;
    platform::Platform os = f.sim().services();
    os.sessions = &broken;
    Services services(os, Resources{}, Settings{});
    f.run([&] { services.speech.mavu_say("hello"); });
    EXPECT_EQ(kinds(f.trace(), {"say", "endpoint", "log"}),
              "log\tDEBUG\tsession gone\nsay\t200\tError in speech module\n");
}

// An engine whose reply fails after the raise (its stream killed, the server gone) and that
// can still say the apology.
struct FailingEngine : platform::SpeechEngine {
    explicit FailingEngine(platform::SpeechEngine& inner) : inner(inner) {}
    void set_voice(const std::string& token) override { inner.set_voice(token); }
    void set_rate(int wpm) override { inner.set_rate(wpm); }
    int rate() const override { return inner.rate(); }
    void set_volume(int volume) override { inner.set_volume(volume); }
    void speak(const std::string& text) override {
        if (text != "Error in speech module") throw std::runtime_error("the stream was killed");
        inner.speak(text);
    }
    platform::SpeechEngine& inner;
};

// A reply that fails after the raise puts the master back to its level from before the raise
// (not by arithmetic) before the apology, which is spoken without ducking; the sessions stay
// turned down for the end of the utterance to set back. Three failures in a row leave the
// master where it was, at the middle of the scale and near its top.
TEST(SpeechTest, AFailureAfterTheRaisePutsTheMasterBackEachTime) {
    struct Case {
        double before_db;    // the master before
        const char* back;    // the endpoint line that sets it, and puts it back
        const char* raised;  // the endpoint line of the raise
    };
    const Case cases[] = {
        {-8.4258, "endpoint\t-8.4258\t50\n", "endpoint\t-4.5434\t70\n"},
        {-1.348, "endpoint\t-1.3480\t91\n", "endpoint\t-0.1553\t99\n"},
    };
    for (const auto& c : cases) {
        testing::SimFixture f("session Music\n");
        platform::Platform os = f.sim().services();
        FailingEngine failing(*os.speech);
        os.speech = &failing;
        winv::Volume volume(*os.endpoint);
        Speech speech(os, volume, os.sessions->list());
        os.endpoint->set_level_db(c.before_db);
        f.run([&] {
            for (int i = 0; i < 3; ++i) speech.mavu_say("a reply");
        });
        const std::string one = std::string("session\tMusic\t0.75\nsession\tMusic\t0.50\n") +
                                "session\tMusic\t0.10\n" + c.raised +
                                "log\tDEBUG\tthe stream was killed\n" + c.back +
                                "say\t200\tError in speech module\n";
        EXPECT_EQ(kinds(f.trace(), {"session", "endpoint", "say", "log"}), c.back + one + one + one)
            << c.before_db;
        EXPECT_EQ(os.endpoint->level_db(), c.before_db);
    }
}

// The end of the process in the middle of a reply (a signal): the sessions go back to full
// volume and the master volume to its level from before the raise, and the rest of the reply
// changes no volume. Before the reply and after it there is nothing to put back.
TEST(SpeechTest, PutBackInTheMiddleOfAReplyRestoresTheVolumesAndStopsItsSteps) {
    struct Case {
        double at;  // seconds after the reply began
        const char* expected;
    };
    const Case cases[] = {
        // Half-way through the ducking: turned down, not raised yet.
        {0.15,
         "session\tMusic\t0.75\nsession\tself\t0.75\nsession\tMusic\t0.50\n"
         "session\tself\t0.50\nput\tback\nsession\tMusic\t1.00\nsession\tself\t1.00\n"
         "say\t200\tfrom a worker that talks for a while\nsay\t200\tlater\n"},
        // While it speaks: turned down and raised.
        {1.0,
         "session\tMusic\t0.75\nsession\tself\t0.75\nsession\tMusic\t0.50\n"
         "session\tself\t0.50\nsession\tMusic\t0.10\nsession\tself\t1.00\n"
         "endpoint\t-4.5434\t70\nsay\t200\tfrom a worker that talks for a while\n"
         "put\tback\nsession\tMusic\t1.00\nsession\tself\t1.00\n"
         "endpoint\t-8.4258\t50\nsay\t200\tlater\n"},
    };
    for (const auto& c : cases) {
        testing::SimFixture f("session Music\nsession self\n");
        f.run([&] {
            auto& clock = f.services().clock();
            clock.start_task("worker", [&] {
                f.services().speech.mavu_say("from a worker that talks for a while");
            });
            clock.sleep(c.at);
            f.sim().trace().line("put", {"back"});
            f.services().speech.put_back();
            clock.sleep(10);  // the reply runs to its end
            f.services().speech.restore_sessions();
            f.services().speech.mavu_say("later");
        });
        EXPECT_EQ(kinds(f.trace(), {"session", "endpoint", "say", "put"}), c.expected) << c.at;
    }
}

TEST(SpeechTest, PutBackBetweenRepliesChangesNothing) {
    testing::SimFixture f("session Music\n");
    f.run([&] {
        f.services().speech.mavu_say("done");
        f.services().speech.put_back();
    });
    const auto trace = kinds(f.trace(), {"session", "endpoint"});
    EXPECT_EQ(trace.substr(trace.rfind("session")), "session\tMusic\t1.00\n");
}

}  // namespace
}  // namespace mavu
