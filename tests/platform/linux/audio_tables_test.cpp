// The Linux audio backends' vocabulary tables, the sound folder lookup, and the shipped alarm
// sounds. No sound server needed.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "alarm_sounds.h"
#include "core/speech.h"
#include "platform/linux/sound_player_pulse.h"
#include "platform/linux/speech_espeak.h"

namespace mavu::linux_backend {
namespace {

namespace fs = std::filesystem;

// The token must match in full: a trailing space, the espeak voice's own name and another registry
// token all give a null pointer, as the empty token does.
TEST(VoiceTable, MapsTheProgramsVoiceTokensToEspeakVoices) {
    const std::pair<std::string, const char*> rows[] = {
        {k_english_voice, "en-us+f3"},
        {k_russian_voice, "ru"},
        {"", nullptr},
        {"en-us+f3", nullptr},
        {std::string(k_english_voice) + " ", nullptr},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\TTS_MS_EN-US_DAVID_11.0",
         nullptr},
    };
    for (const auto& [token, voice] : rows) {
        const char* found = espeak_voice_for(token);
        if (!voice)
            EXPECT_EQ(found, nullptr) << token;
        else
            EXPECT_STREQ(found, voice) << token;
    }
}

// Pads to two digits: 1 gives Alarm01.wav and 10 gives Alarm10.wav.
std::string alarm_name(int n) {
    return "C:/Windows/Media/Alarm" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".wav";
}

TEST(SoundTable, MapsTheTenAlarmNamesToTenDifferentFilesInAlarmOrder) {
    const auto sounds = tools::make_alarm_sounds();
    // Ends the test on any other count, since the loop below reads sounds[0] to sounds[9].
    ASSERT_EQ(sounds.size(), 10u);
    std::set<std::string> files;
    for (int n = 1; n <= 10; ++n) {
        const auto file = sound_file_for(alarm_name(n));
        ASSERT_TRUE(file) << alarm_name(n);
        // The table and the generator must agree on the order: alarm n belongs to the generator's
        // entry n - 1, so Alarm03 must map to sounds[2].file.
        EXPECT_EQ(*file, sounds[n - 1].file) << alarm_name(n);
        files.insert(*file);
    }
    // A set drops duplicates, so ten entries mean that no two alarms share a file.
    EXPECT_EQ(files.size(), 10u);
}

// The lookup compares the exact text. Another case, backslashes, a missing leading zero, a number
// outside 1 to 10 or the bare file name all find nothing.
TEST(SoundTable, KnowsNoOtherName) {
    for (const char* name : {"", "C:/Windows/Media/Alarm11.wav", "C:/Windows/Media/Alarm00.wav",
                             "c:/windows/media/alarm01.wav", "C:\\Windows\\Media\\Alarm01.wav",
                             "double_beep.wav", "C:/Windows/Media/Alarm1.wav"})
        EXPECT_FALSE(sound_file_for(name)) << name;
}

// Without a setting, the program's own folder is replaced by share/mavu/sounds:
// /work/build/src/mavu gives /work/build/share/mavu/sounds. An empty setting counts as none, and a
// given one is returned as it is, even when relative. The paths are only computed, so they need
// not exist.
TEST(SoundDir, IsTheSettingWhenGivenElseShareBesideTheExecutablesFolder) {
    struct Row {
        const char* setting;
        const char* executable;
        const char* expected;
    };
    const Row rows[] = {
        {nullptr, "/usr/bin/mavu", "/usr/share/mavu/sounds"},
        {"", "/opt/mavu/bin/mavu", "/opt/mavu/share/mavu/sounds"},
        {nullptr, "/work/build/src/mavu", "/work/build/share/mavu/sounds"},
        {"/srv/sounds", "/usr/bin/mavu", "/srv/sounds"},
        {"relative/sounds", "/usr/bin/mavu", "relative/sounds"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(find_sound_dir(row.setting, row.executable), row.expected) << row.executable;
}

class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable string that
        // lives through the call.
        std::string pattern = (fs::temp_directory_path() / "mavu-sounds.XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    // Removes the folder with all that the test copied or created in it.
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

TEST(SoundDir, MissingSoundNamesTheFirstFileThatIsNotThere) {
    EXPECT_FALSE(missing_sound(MAVU_SOURCE_SOUNDS));
    EXPECT_FALSE(missing_sound(MAVU_BUILD_SOUNDS)) << "the build tree has the sounds too";
    // A folder that does not exist counts as one where each sound is missing, so the first in
    // alarm order is named.
    EXPECT_EQ(missing_sound("/nonexistent/mavu"), "double_beep.wav");
    // The copy leaves out one file that is not the first, so the answer must come from checking
    // the files one by one and not just the folder.
    TempDir dir;
    for (const auto& entry : fs::directory_iterator(MAVU_SOURCE_SOUNDS))
        if (entry.path().filename() != "trill.wav")
            fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    EXPECT_EQ(missing_sound(dir.path().string()), "trill.wav");
    fs::create_directory(dir.path() / "trill.wav");  // a folder is not a sound
    EXPECT_EQ(missing_sound(dir.path().string()), "trill.wav");
}

struct Wav {
    // Zeroed because libsndfile wants the format field to be 0 when it opens such a file for
    // reading; sf_open then fills in the rest.
    SF_INFO info{};
    std::vector<std::int16_t> samples;
};

Wav read_wav(const fs::path& path) {
    Wav wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    // A frame holds one sample for each channel, and sf_read_short counts samples, so the buffer
    // is sized by frames times channels.
    wav.samples.resize(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
    sf_read_short(file, wav.samples.data(), static_cast<sf_count_t>(wav.samples.size()));
    sf_close(file);
    return wav;
}

TEST(AlarmSounds, TheShippedFilesAreWhatTheGeneratorMakes) {
    for (const auto& sound : tools::make_alarm_sounds()) {
        const Wav wav = read_wav(fs::path(MAVU_SOURCE_SOUNDS) / sound.file);
        EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << sound.file;
        EXPECT_EQ(wav.info.channels, 1) << sound.file;
        EXPECT_EQ(wav.info.samplerate, static_cast<int>(tools::k_alarm_rate)) << sound.file;
        // Must hold before the loop below, which indexes both arrays by the length of the first.
        ASSERT_EQ(wav.samples.size(), sound.samples.size()) << sound.file;
        // One step of rounding apart at most, should another maths library round differently.
        std::size_t off = 0;
        // Counts the samples that differ by more than 1. The subtraction is done in int, so even
        // opposite extremes do not overflow.
        for (std::size_t i = 0; i < wav.samples.size(); ++i)
            off += std::abs(wav.samples[i] - sound.samples[i]) > 1;
        EXPECT_EQ(off, 0u) << sound.file << ": run `ninja alarm_sounds` and review the change";
    }
}

// One 50 ms frame of a sound: whether it sounds, and its zero crossings (its pitch).
struct Frame {
    // The default values describe a silent frame, which difference() uses to fill up the shorter
    // sound.
    bool on = false;
    double crossings = 0;
};

std::vector<Frame> profile(const std::vector<std::int16_t>& samples) {
    // A twentieth of a second of samples. The loop takes whole frames only, so a shorter rest at
    // the end is left out.
    const std::size_t n = tools::k_alarm_rate / 20;
    std::vector<Frame> frames;
    for (std::size_t i = 0; i + n <= samples.size(); i += n) {
        double sum = 0;
        int crossings = 0;
        for (std::size_t j = i; j < i + n; ++j) {
            sum += double(samples[j]) * samples[j];
            // A crossing is a change of sign between neighbours, with zero counted as positive.
            // The first sample of a frame has no neighbour within it. A steady 400 Hz tone crosses
            // twice a cycle, so about 40 times in 50 ms.
            crossings += j > i && (samples[j - 1] < 0) != (samples[j] < 0);
        }
        // A frame sounds when its root mean square is above 1000, so near silence does not count
        // as a tone.
        frames.push_back({std::sqrt(sum / n) > 1000, double(crossings)});
    }
    return frames;
}

// The share of frames where the two differ: one sounds and the other not, or both sound at
// different pitches (counted by how far apart).
double difference(const std::vector<Frame>& a, const std::vector<Frame>& b) {
    // Runs to the end of the longer sound, so extra length counts as a difference wherever it is
    // not silent.
    const std::size_t n = std::max(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Frame x = i < a.size() ? a[i] : Frame{}, y = i < b.size() ? b[i] : Frame{};
        // A frame adds 1 when only one sounds and nothing when both are silent. When both sound,
        // the gap is divided by the larger count: 40 against 50 crossings adds 0.2.
        if (x.on != y.on)
            sum += 1;
        else if (x.on)
            sum += std::abs(x.crossings - y.crossings) / std::max(x.crossings, y.crossings);
    }
    return sum / static_cast<double>(n);
}

TEST(AlarmSounds, AreAudibleUnclippedAlarmLengthAndDifferentFromEachOther) {
    const auto sounds = tools::make_alarm_sounds();
    for (const auto& sound : sounds) {
        const double seconds = double(sound.samples.size()) / tools::k_alarm_rate;
        EXPECT_GE(seconds, 1.5) << sound.file;
        EXPECT_LE(seconds, 3.5) << sound.file;
        int peak = 0;
        // The peak is taken in int, where the magnitude of -32768 fits.
        for (const auto s : sound.samples) peak = std::max(peak, std::abs(int{s}));
        EXPECT_GE(peak, 10000) << sound.file;
        // Full scale is 32767, so this limit leaves headroom, and a sound cut off at full scale
        // would exceed it.
        EXPECT_LE(peak, 31000) << sound.file;
    }
    // In rhythm or pitch, every two differ over at least a fifth of their length.
    for (std::size_t i = 0; i < sounds.size(); ++i)
        for (std::size_t j = i + 1; j < sounds.size(); ++j)
            EXPECT_GT(difference(profile(sounds[i].samples), profile(sounds[j].samples)), 0.2)
                << sounds[i].file << " and " << sounds[j].file << " are too alike";
}

}  // namespace
}  // namespace mavu::linux_backend
