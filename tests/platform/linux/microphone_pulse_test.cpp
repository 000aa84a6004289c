// The microphone against a real PulseAudio daemon (run through scripts/with_pulseaudio.sh): the
// monitor of the sink "mavu_other" stands in for the room, and espeak-ng speaks into it.

#include "platform/linux/microphone_pulse.h"

#include <gtest/gtest.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "platform/errors.h"
#include "pulse_test_support.h"

namespace mavu::linux_backend {
namespace {

using namespace std::chrono_literals;

constexpr const char* k_room = "mavu_other";

double wav_seconds(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return 0;
    sf_close(f);
    return static_cast<double>(info.frames) / info.samplerate;
}

// Puts a second of silence before the speech: a null sink's monitor sends nothing while nothing
// plays, where a real microphone hears the room before the first word.
void lead_with_silence(const std::string& path) {
    SF_INFO info{};
    SNDFILE* in = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(in, nullptr);
    std::vector<short> samples(static_cast<std::size_t>(info.samplerate) +
                               static_cast<std::size_t>(info.frames * info.channels));
    sf_read_short(in, samples.data() + info.samplerate * info.channels,
                  info.frames * info.channels);
    sf_close(in);
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr);
    sf_write_short(out, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(out);
}

class MicrophoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            test::run_program({"pactl", "set-default-source", std::string(k_room) + ".monitor"}),
            0);
        m_dir = std::filesystem::temp_directory_path() / ("mavu-mic-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string spoken(const std::string& text) {
        const auto path = (m_dir / "phrase.wav").string();
        EXPECT_EQ(test::run_program({"espeak-ng", "-v", "en-us", "-w", path, text}), 0);
        lead_with_silence(path);
        return path;
    }
    // Plays the file into the room after a moment of silence.
    std::future<int> play_later(const std::string& wav) {
        return std::async(std::launch::async, [wav] {
            std::this_thread::sleep_for(700ms);
            return test::run_program({"paplay", "--device", k_room, wav});
        });
    }

    std::filesystem::path m_dir;
};

TEST_F(MicrophoneTest, CapturesOneSpokenPhraseFromTheDefaultSource) {
    const auto wav = spoken("Mavu, what time is it");
    const double seconds = wav_seconds(wav);
    ASSERT_GT(seconds, 1.0);
    PulseMicrophone microphone;
    auto played = play_later(wav);
    const auto started = std::chrono::steady_clock::now();
    const auto phrase = microphone.capture();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(played.get(), 0);
    const double captured = static_cast<double>(phrase.size()) / PulseMicrophone::k_sample_rate;
    // The phrase is the speech with its pre-roll and the closing pause, and the listen waited
    // for it to begin (the silent start of the file and the delay are not part of it).
    EXPECT_GT(captured, (seconds - 1.0) * 0.8);
    EXPECT_LT(captured, seconds + 1.0);
    EXPECT_GT(waited, 0.7 + seconds * 0.8);
    EXPECT_GT(test::peak(phrase), 3000);
    // Pre-roll: the phrase begins with a quiet stretch before the first word.
    EXPECT_LT(test::peak(phrase, 0, PulseMicrophone::k_sample_rate / 10), 300)
        << "first loud sample at " << test::loud_span(phrase, 300).first << " of " << phrase.size();
}

// The speaker answers the moment the prompt shows, and the phrase is under way when the listen
// opens: the listen's first frames are speech. The phrase is kept from the listen's first frame
// to its end. (How the detector tells such a start from the room is tested with it; espeak's
// speech varies enough that even a floor learnt from its first frame falls back within the
// pre-roll, so this test guards the stream and the listen around the detector.)
TEST_F(MicrophoneTest, SpeechUnderWayAsTheListenOpensIsHeardFromItsStart) {
    const auto wav = (m_dir / "under_way.wav").string();
    ASSERT_EQ(test::run_program({"espeak-ng", "-v", "en-us", "-w", wav,
                                 "twelve times four plus three divided by seven"}),
              0);
    PulseMicrophone microphone;
    microphone.check();
    // Recording the room makes its sink play in real time (it renders ahead otherwise), so the
    // speech reaches the microphone as it is played, and the recording tells how much of it
    // was left when the listen opened.
    test::set_default_sink(k_room);
    test::MonitorRecorder room;
    auto played = std::async(std::launch::async, [wav] {
        return test::run_program({"paplay", "--device", k_room, wav});
    });
    constexpr auto rate = test::MonitorRecorder::k_record_rate;
    ASSERT_TRUE(test::wait_until([&] {
        const auto heard = room.since(0);
        const auto first_loud = test::loud_span(heard, 3000).first;
        return first_loud > 0 && heard.size() > first_loud + rate / 4;
    }));
    const auto opened_at = room.recorded();
    const auto phrase = microphone.capture();
    EXPECT_EQ(played.get(), 0);
    room.stop();
    test::set_default_sink("mavu_speakers");
    const auto speech_ends = test::loud_span(room.since(0), 1000).second;
    ASSERT_GT(speech_ends, opened_at + rate);
    const double left = static_cast<double>(speech_ends - opened_at) / rate;
    const double captured = static_cast<double>(phrase.size()) / PulseMicrophone::k_sample_rate;
    // Loud at once, and all the speech that was left with most of the closing pause (0.7 s).
    EXPECT_GT(test::peak(phrase, 0, PulseMicrophone::k_sample_rate / 10), 1000);
    EXPECT_GT(captured, left + 0.5) << "speech left when the listen opened: " << left << " s";
    EXPECT_LT(captured, left + 1.2) << "speech left when the listen opened: " << left << " s";
}

TEST_F(MicrophoneTest, TwoPhrasesAreTwoListens) {
    const auto first = spoken("what is your name");
    const auto path2 = (m_dir / "second.wav").string();
    ASSERT_EQ(test::run_program({"espeak-ng", "-v", "en-us", "-w", path2, "twelve times four"}), 0);
    PulseMicrophone microphone;
    auto played = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(500ms);
        const int a = test::run_program({"paplay", "--device", k_room, first});
        std::this_thread::sleep_for(1500ms);
        return a + test::run_program({"paplay", "--device", k_room, path2});
    });
    const auto one = microphone.capture();
    const auto two = microphone.capture();
    EXPECT_EQ(played.get(), 0);
    // Each listen took one phrase, not both and not a piece of one.
    for (const auto* phrase : {&one, &two}) {
        const double seconds = static_cast<double>(phrase->size()) / PulseMicrophone::k_sample_rate;
        EXPECT_GT(seconds, 1.0);
        EXPECT_LT(seconds, 3.0);
    }
}

TEST_F(MicrophoneTest, DeviceFailuresAreOperatingSystemErrors) {
    {
        PulseMicrophone missing("no_such_microphone");
        try {
            missing.capture();
            FAIL() << "a missing source was opened";
        } catch (const platform::OsError& e) {
            EXPECT_NE(std::string(e.what()).find("[Errno -9996]"), std::string::npos) << e.what();
        }
    }
    {
        // The sound server drops the microphone's stream while the assistant listens (an
        // unplugged device whose streams have nowhere to go, a restarted server).
        PulseMicrophone microphone;
        auto unplug = std::async(std::launch::async, [] {
            std::this_thread::sleep_for(800ms);
            test::kill_own_clients("Mavu");
        });
        try {
            microphone.capture();
            FAIL() << "capture went on without its stream";
        } catch (const platform::OsError& e) {
            EXPECT_NE(std::string(e.what()).find("[Errno -9985]"), std::string::npos) << e.what();
        }
        unplug.get();
    }
}

// A sound server that goes away during a listen, or never answers, ends it with the loop's
// number for a microphone or server that is gone, and holds it no longer than the bounded waits
// (5 s). (A source that goes away moves the stream to another one, as before; one whose stream
// has nowhere to go is DeviceFailuresAreOperatingSystemErrors.)
TEST(MicrophoneFailures, ASourceOrServerThatGoesAwayEndsTheListen) {
    struct Case {
        const char* name;
        // Makes the failure ready and returns the source to listen to; the second function, run
        // 800 ms into the listen, brings it about.
        std::function<std::string()> prepare;
        std::function<void()> fail;
        const char* text;
    };
    std::unique_ptr<test::PulseDaemon> daemon;
    int silent_server = -1;
    const std::string silent_path =
        std::filesystem::temp_directory_path() / ("mavu-silent-" + std::to_string(::getpid()));
    const std::vector<Case> cases = {
        {"the sound server ends",
         [&] {
             daemon = std::make_unique<test::PulseDaemon>();
             return std::string();
         },
         [&] { daemon->stop(); }, "[Errno -9985] Device unavailable: the microphone"},
        {"the sound server takes the connection and never answers",
         [&] {
             silent_server = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             silent_path.copy(address.sun_path, sizeof(address.sun_path) - 1);
             ::unlink(silent_path.c_str());
             EXPECT_EQ(
                 ::bind(silent_server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
             EXPECT_EQ(::listen(silent_server, 4), 0);
             ::setenv("PULSE_SERVER", ("unix:" + silent_path).c_str(), 1);
             return std::string();
         },
         [] {}, "[Errno -9985] Device unavailable: no sound server"},
    };
    const std::string server = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    const std::string runtime =
        std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PulseMicrophone microphone(c.prepare());
        auto failing = std::async(std::launch::async, [&] {
            std::this_thread::sleep_for(800ms);
            c.fail();
        });
        const auto started = std::chrono::steady_clock::now();
        try {
            microphone.capture();
            ADD_FAILURE() << "the listen went on";
        } catch (const platform::OsError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0u) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 7s);
        failing.get();
        daemon.reset();
        ::setenv("PULSE_SERVER", server.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ::close(silent_server);
    ::unlink(silent_path.c_str());
}

TEST(MicrophoneErrors, TextsCarryTheNumbersTheListeningLoopTellsApart) {
    struct Case {
        int error;
        const char* number;
    };
    for (const auto& c :
         {Case{PA_ERR_ACCESS, "[Errno -9999]"}, Case{PA_ERR_NOENTITY, "[Errno -9996]"},
          Case{PA_ERR_KILLED, "[Errno -9985]"}, Case{PA_ERR_CONNECTIONREFUSED, "[Errno -9985]"},
          Case{PA_ERR_TIMEOUT, "[Errno -9985]"}, Case{PA_ERR_PROTOCOL, "[Errno -9999]"}}) {
        const auto text = microphone_error_text(c.error, "open");
        EXPECT_EQ(text.rfind(c.number, 0), 0u) << text;
        EXPECT_NE(text.find(pa_strerror(c.error)), std::string::npos) << text;
    }
}

TEST(MicrophoneErrors, NoSoundServerIsAnOperatingSystemError) {
    const std::string saved = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    ::setenv("PULSE_SERVER", "unix:/nonexistent/mavu-no-server", 1);
    PulseMicrophone microphone;
    EXPECT_THROW(microphone.capture(), platform::OsError);
    ::setenv("PULSE_SERVER", saved.c_str(), 1);
}

}  // namespace
}  // namespace mavu::linux_backend
