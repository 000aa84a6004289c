// Speech and sound files played to a real PulseAudio daemon (run through
// scripts/with_pulseaudio.sh), checked by recording what reaches the default sink.

#include <gtest/gtest.h>
#include <pulse/volume.h>
#include <sndfile.h>

#include <chrono>
#include <future>
#include <iostream>

#include "core/speech.h"
#include "platform/linux/audio_sessions_pulse.h"
#include "platform/linux/sound_player_pulse.h"
#include "platform/linux/speech_espeak.h"
#include "pulse_test_support.h"

namespace mavu::linux_backend {
namespace {

using Clock = std::chrono::steady_clock;
using test::MonitorRecorder;

constexpr int k_loud = 300;  // a sample above this is sound, not silence
constexpr double k_rate = MonitorRecorder::k_record_rate;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What one call played: the recording around it and how long the call took.
struct Heard {
    std::vector<std::int16_t> samples;
    std::size_t call_start = 0;  ///< index in samples where the call began
    double call_seconds = 0;

    double loud_seconds() const {
        const auto [first, end] = test::loud_span(samples, k_loud);
        return double(end - first) / k_rate;
    }
    int peak() const { return test::peak(samples, call_start); }
    int peak_before() const { return test::peak(samples, 0, call_start); }
};

// One recording of the sink for the whole run: it takes the null sink about 2 s to start
// delivering it, and while it runs the sink plays with a short latency.
MonitorRecorder& monitor() {
    static MonitorRecorder recorder;
    static const bool started =
        test::wait_until([] { return recorder.recorded() > 0; }, std::chrono::seconds(10));
    if (!started) throw std::runtime_error("the sink's monitor delivers nothing");
    return recorder;
}

// Records a moment of the sink before the call, the call, and a little after it.
Heard record(const std::function<void()>& call) {
    MonitorRecorder& recorder = monitor();
    const std::size_t before = recorder.recorded();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Heard heard;
    heard.call_start = recorder.recorded() - before;
    const auto start = Clock::now();
    call();
    heard.call_seconds = seconds_since(start);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    heard.samples = recorder.since(before);
    return heard;
}

class PlaybackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::set_default_sink("mavu_speakers");
        test::set_default_sink_volume({PA_VOLUME_NORM, PA_VOLUME_NORM});
    }
};

class SpeechTest : public PlaybackTest {
  protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        engine.set_voice(k_english_voice);
        engine.set_rate(k_normal_rate);
        engine.set_volume(k_engine_volume);
    }

    Heard speak(const std::string& text) {
        return record([&] { engine.speak(text); });
    }

    EspeakSpeechEngine engine;
};

constexpr const char* k_sentence = "One two three four five six seven eight nine ten.";

TEST_F(SpeechTest, SpeakingPlaysTheTextToTheDefaultSink) {
    const Heard heard = speak("Hello, I'm Mavu, your voice assistant.");
    EXPECT_EQ(heard.peak_before(), 0) << "the sink was not silent before speaking";
    EXPECT_GT(heard.peak(), 3000);
    EXPECT_GT(heard.loud_seconds(), 1.0);
}

TEST_F(SpeechTest, SpeakReturnsOnlyWhenTheSpeechHasBeenPlayedToItsEnd) {
    const Heard heard = speak(k_sentence);
    const double made = engine.last_audio_seconds();
    std::cout << "audio made " << made << " s, heard " << heard.loud_seconds() << " s, speak took "
              << heard.call_seconds << " s\n";
    EXPECT_GT(made, 1.5);
    // Everything made was heard (espeak-ng's audio starts and ends with a little silence; a
    // busy machine may add a gap) ...
    EXPECT_GE(heard.loud_seconds(), made - 0.15);
    EXPECT_LE(heard.loud_seconds(), made + 0.3);
    // ... and speak did not return before it had been played, nor much later.
    EXPECT_GE(heard.call_seconds, made - 0.03);
    EXPECT_LE(heard.call_seconds, made + 0.5);
}

TEST_F(SpeechTest, TheRateIsWordsPerMinute) {
    double seconds[2] = {};
    const int rates[2] = {120, 360};
    for (int i = 0; i < 2; ++i) {
        engine.set_rate(rates[i]);
        EXPECT_EQ(engine.rate(), rates[i]);
        seconds[i] = speak(k_sentence).loud_seconds();
    }
    // Ten words: 5 s at 120 a minute, 1.7 s at 360, give or take the pauses.
    EXPECT_GT(seconds[0], 3.5);
    EXPECT_LT(seconds[1], 2.5);
    EXPECT_GT(seconds[0] / seconds[1], 2.0);
}

TEST_F(SpeechTest, VolumeAtAndAbove100IsFullAndBelowIsQuieter) {
    auto loudness = [&](int volume) {
        engine.set_volume(volume);
        const Heard heard = speak(k_sentence);
        return test::rms(heard.samples, heard.call_start);
    };
    const double full = loudness(100);
    EXPECT_GT(full, 500);
    EXPECT_NEAR(loudness(300), full, 0.05 * full);
    EXPECT_NEAR(loudness(50), 0.5 * full, 0.15 * full);
    EXPECT_LT(loudness(0), 0.01 * full);
}

TEST_F(SpeechTest, BothVoicesOfTheTableSpeak) {
    const std::pair<const char*, const char*> rows[] = {
        {k_english_voice, "Good morning"},
        {k_russian_voice, "Доброе утро"},
    };
    for (const auto& [token, text] : rows) {
        engine.set_voice(token);
        EXPECT_GT(speak(text).peak(), 3000) << text;
    }
}

TEST_F(SpeechTest, AnUnknownVoiceIsRefusedAndTheVoiceStaysAsItWas) {
    engine.set_voice(k_russian_voice);
    const Heard russian = speak("Доброе утро");
    EXPECT_THROW(engine.set_voice("TTS_MS_EN-US_DAVID_11.0"), std::invalid_argument);
    const Heard again = speak("Доброе утро");
    EXPECT_NEAR(again.loud_seconds(), russian.loud_seconds(), 0.1);
}

TEST_F(SpeechTest, AnEmptyTextPlaysNothing) {
    const Heard heard = speak("");
    EXPECT_EQ(heard.peak(), 0);
    EXPECT_LT(heard.call_seconds, 0.5);
}

TEST_F(SpeechTest, WhileSpeakingTheSpeechIsOneOfTheSessionsAndItIsOwn) {
    PulseAudioSessions sessions(PulseConnection::connect("Mavu"));
    auto speaking = std::async(std::launch::async, [&] { engine.speak(k_sentence); });
    std::vector<platform::AudioSession> listed;
    EXPECT_TRUE(test::wait_until([&] { return !(listed = sessions.list()).empty(); }));
    ASSERT_EQ(speaking.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    speaking.get();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].own);
    EXPECT_TRUE(test::wait_until([&] { return sessions.list().empty(); }));
}

TEST_F(SpeechTest, TwoEnginesKeepTheirOwnSettings) {
    EspeakSpeechEngine slow;
    slow.set_rate(120);
    engine.set_rate(360);
    const double fast_seconds = speak(k_sentence).loud_seconds();
    const double slow_seconds = record([&] { slow.speak(k_sentence); }).loud_seconds();
    EXPECT_GT(slow_seconds / fast_seconds, 2.0);
}

double file_seconds(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return 0;
    sf_close(file);
    return double(info.frames) / info.samplerate;
}

TEST_F(PlaybackTest, AnAlarmSoundPlaysToItsEnd) {
    PulseSoundPlayer player(MAVU_SOURCE_SOUNDS);
    for (const char* name : {"C:/Windows/Media/Alarm01.wav", "C:/Windows/Media/Alarm10.wav"}) {
        const double length =
            file_seconds(std::string(MAVU_SOURCE_SOUNDS) + "/" + *sound_file_for(name));
        ASSERT_GT(length, 1.0);
        const Heard heard = record([&] { player.play(name); });
        EXPECT_EQ(heard.peak_before(), 0) << name;
        EXPECT_GT(heard.peak(), 8000) << name;
        std::cout << name << ": " << length << " s long, heard " << heard.loud_seconds()
                  << " s, play took " << heard.call_seconds << " s\n";
        // The tones fill the file but for its last 0.1 s of silence (a busy machine may add a
        // gap).
        EXPECT_GE(heard.loud_seconds(), length - 0.1 - 0.03) << name;
        EXPECT_LE(heard.loud_seconds(), length - 0.1 + 0.3) << name;
        EXPECT_GE(heard.call_seconds, length - 0.03) << name;
        EXPECT_LE(heard.call_seconds, length + 0.5) << name;
    }
}

TEST_F(PlaybackTest, AnUnknownNameOrAMissingFileFails) {
    PulseSoundPlayer player(MAVU_SOURCE_SOUNDS);
    EXPECT_THROW(player.play("C:/Windows/Media/Alarm11.wav"), std::invalid_argument);
    EXPECT_THROW(player.play("C:/Windows/Media/chimes.wav"), std::invalid_argument);
    PulseSoundPlayer nowhere("/nonexistent/mavu/sounds");
    EXPECT_THROW(nowhere.play("C:/Windows/Media/Alarm01.wav"), std::runtime_error);
}

TEST_F(PlaybackTest, TwoSoundsCanPlayAtOnce) {
    PulseSoundPlayer player(MAVU_SOURCE_SOUNDS);
    const auto start = Clock::now();
    auto first =
        std::async(std::launch::async, [&] { player.play("C:/Windows/Media/Alarm03.wav"); });
    player.play("C:/Windows/Media/Alarm07.wav");
    ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    first.get();
    // Played side by side, not one after the other.
    const double both = file_seconds(std::string(MAVU_SOURCE_SOUNDS) + "/warble.wav") +
                        file_seconds(std::string(MAVU_SOURCE_SOUNDS) + "/low_buzz.wav");
    EXPECT_LT(seconds_since(start), both - 0.5);
}

}  // namespace
}  // namespace mavu::linux_backend
