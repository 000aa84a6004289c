// The files voice training reads and writes: the user's WAV recordings, the checks a recording
// must pass, and both forms of the acoustic model's mixture weights.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/listening/file_bytes.h"
#include "platform/listening/mixture_weights.h"
#include "platform/listening/wav_file.h"
#include "platform/voice_training.h"

namespace mavu::platform::listening {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first, as WAV and the compact weight files want, whatever the byte order of
// the machine: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so the four bytes come out little-endian: 3 becomes 03 00 00 00.
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// The header fields tone_wav writes. The tag is 1 for integer samples and 3 for float. With
// extensible set, the header carries 0xFFFE in the tag's place and the real tag moves to the end
// of the format chunk.
struct WavShape {
    unsigned tag = 1, channels = 1, rate = 16000, bits = 16;
    bool extensible = false;
};

// A WAV file of a 440 Hz tone at half of full scale, one second long.
std::string tone_wav(const WavShape& w, double seconds = 1.0) {
    std::string data;
    // A fraction of a frame is cut off. With the default second the count equals the rate, which
    // the size checks in the tests rely on.
    const auto frames = static_cast<std::size_t>(w.rate * seconds);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * std::numbers::pi * 440.0 * i / w.rate);
        // Each channel gets the same value, so averaging the channels into one leaves the level as
        // it was.
        for (unsigned c = 0; c < w.channels; ++c) {
            // Float samples are written as four bytes whatever bits says, so a shape with tag 3
            // must also have 32 bits, or the block size in the header would not fit the data.
            if (w.tag == 3) {
                float f = static_cast<float>(v);
                std::uint32_t raw;
                std::memcpy(&raw, &f, 4);
                put32(data, raw);
            } else if (w.bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128: a peak of 0.5 gives 64 + 128
                // = 192, and -0.5 gives 64.
                data += static_cast<char>(static_cast<int>(std::lround(v * 127)) + 128);
            } else {
                // Full scale is 2^(bits - 1), so a peak of 0.5 is 16384 at 16 bits and 4194304 at
                // 24. The bytes then go out lowest first; the shift of a negative value keeps its
                // sign bits.
                const auto scaled =
                    static_cast<std::int64_t>(std::lround(v * std::ldexp(1.0, w.bits - 1)));
                for (unsigned b = 0; b < w.bits / 8; ++b)
                    data += static_cast<char>((scaled >> (8 * b)) & 0xFF);
            }
        }
    }
    std::string fmt;
    // The fields from here on have fixed offsets in the chunk: tag 0, channels 2, rate 4, bytes
    // per second 8, block size 12, bits 14. The tests that damage a header count on them.
    put16(fmt, w.extensible ? 0xFFFE : w.tag);
    put16(fmt, w.channels);
    put32(fmt, w.rate);
    // Bytes per second, then bytes per frame: 24-bit stereo at 48000 Hz gives 288000 and 6.
    put32(fmt, w.rate * w.channels * (w.bits / 8));
    put16(fmt, w.channels * (w.bits / 8));
    put16(fmt, w.bits);
    if (w.extensible) {
        // The extension is 22 bytes: 2 for the valid bits, 4 for the speaker mask and 16 for the
        // subformat, whose first two bytes are the real tag. The other fourteen are filler here,
        // so a reader has to go by the tag alone.
        put16(fmt, 22);
        put16(fmt, w.bits);
        put32(fmt, 0);
        put16(fmt, w.tag);
        fmt += std::string(14, '\x01');
    }
    std::string file = "RIFF";
    put32(file, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
    file += "WAVE";
    // A chunk of an odd size before the format, as some recorders write: its pad byte counts.
    file += "LIST";
    // The size says 3 though four bytes follow. A reader that moves on by 3 finds the pad byte
    // where the name "fmt " should begin.
    put32(file, 3);
    file += "abc";
    file += '\0';
    file += "fmt ";
    put32(file, static_cast<std::uint32_t>(fmt.size()));
    file += fmt;
    file += "data";
    put32(file, static_cast<std::uint32_t>(data.size()));
    file += data;
    return file;
}

// Sums in double, since a few loud squares would already overflow an int. An empty vector gives
// NaN, which fails a nearness check rather than passing it.
double rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (const auto v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

struct ShapeCase {
    const char* what;
    WavShape shape;
};

// The sample formats every reader of WAV files takes.
const ShapeCase k_common_formats[] = {
    {"16-bit mono 16 kHz", {}},
    {"8-bit mono 8 kHz", {1, 1, 8000, 8}},
    {"24-bit stereo 48 kHz", {1, 2, 48000, 24}},
    {"32-bit stereo 44.1 kHz", {1, 2, 44100, 32}},
    {"float stereo 22.05 kHz", {3, 2, 22050, 32}},
    {"extensible 16-bit stereo 96 kHz", {1, 2, 96000, 16, true}},
};

TEST(WavReading, EveryCommonSampleFormatBecomesOneSecondAt16kHzMono) {
    for (const auto& c : k_common_formats) {
        SCOPED_TRACE(c.what);
        const auto samples = wav_as_16k_mono(tone_wav(c.shape));
        // Resampling may round the length, hence the two samples of tolerance. The level below may
        // be off by 300 in about 11585, some 2.6 percent.
        EXPECT_NEAR(static_cast<double>(samples.size()), 16000.0, 2.0);
        // Half of full scale as a sine: 0.5 / sqrt(2) of 32768.
        EXPECT_NEAR(rms(samples), 0.5 / std::sqrt(2.0) * 32768.0, 300.0);
    }
}

// The alarm sounds are played at their own rate and channels.
TEST(WavReading, ASoundKeepsItsRateAndChannelsWithEverySampleAs16Bits) {
    for (const auto& c : k_common_formats) {
        SCOPED_TRACE(c.what);
        const auto sound = wav_sound(tone_wav(c.shape));
        EXPECT_EQ(sound.rate, c.shape.rate);
        EXPECT_EQ(sound.channels, c.shape.channels);
        // Samples are counted over all channels, not in frames: one second of 44.1 kHz stereo is
        // 88200.
        EXPECT_EQ(sound.samples.size(), std::size_t{c.shape.rate} * c.shape.channels);
        EXPECT_NEAR(rms(sound.samples), 0.5 / std::sqrt(2.0) * 32768.0, 300.0);
    }
    EXPECT_THROW(wav_sound("RIFF\x04\0\0\0WAVX"), std::runtime_error);
    try {
        read_wav_sound("/nonexistent/alarm.wav");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // The message must carry the path, so that whoever reads it knows which file to look for.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/alarm.wav"), std::string::npos);
    }
}

TEST(WavReading, AStreamedFileWhoseSizesRunPastItsEndIsReadToItsEnd) {
    std::string file = tone_wav({});
    const auto data = file.find("data");
    // Both sizes, the one after "RIFF" and the one after "data", become 0xFFFFFFFF. The 32000
    // bytes really there must still give 16000 samples.
    for (const std::size_t at : {std::size_t{4}, data + 4})
        for (int i = 0; i < 4; ++i) file[at + i] = '\xFF';
    EXPECT_EQ(wav_as_16k_mono(file).size(), 16000u);
}

TEST(WavReading, WhatCannotBeReadIsNamed) {
    const std::string good = tone_wav({});
    // Overwrites bytes in a copy and keeps the length, so each case differs from the good file in
    // one field. Callers pass an explicit length because the bytes contain zeros, at which a plain
    // literal would end.
    const auto edited = [&good](std::size_t at, std::string bytes) {
        std::string f = good;
        f.replace(at, bytes.size(), bytes);
        return f;
    };
    // Skips the chunk's name and its size, four bytes each, to reach the first field.
    const auto fmt = good.find("fmt ") + 8;
    struct Case {
        std::string file;
        const char* message;
    };
    // Some edits upset a second rule as well: 9 channels of 16 bits no longer fit a block size of
    // 2. The message expected is the one about the edited field, so the channels must be reported
    // ahead of the block size.
    const Case cases[] = {
        {"", "not a WAV file"},
        {"RIFF\x04\0\0\0WAVX", "not a WAV file"},
        {good.substr(0, good.find("fmt ")), "no format chunk"},
        {good.substr(0, good.find("data")), "no audio"},
        {good.substr(0, fmt + 10), "format chunk is too short"},
        {edited(fmt, std::string("\x02\0", 2)), "compressed"},
        {edited(fmt + 2, std::string("\0\0", 2)), "0 channels"},
        {edited(fmt + 2, std::string("\x09\0", 2)), "9 channels"},
        {edited(fmt + 4, std::string("\x10\0\0\0", 4)), "sample rate 16 Hz"},
        {edited(fmt + 14, std::string("\x0c\0", 2)), "12 bits"},
        {edited(fmt + 12, std::string("\x04\0", 2)), "block size"},
    };
    for (const auto& c : cases) {
        try {
            wav_as_16k_mono(c.file);
            ADD_FAILURE() << "read: " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    try {
        read_wav_as_16k_mono("/nonexistent/prompt-01.wav");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/prompt-01.wav"), std::string::npos);
    }
}

TEST(TrainingPrompts, RecordingsAreCheckedBeforeTraining) {
    // Half a second of silence, a second of a voice-like tone at the given level, silence.
    const auto recording = [](double level, double lead = 0.5, double tail = 0.5) {
        // With the default lead and tail a recording is 8000 zeros, 16000 samples of tone and 8000
        // zeros, two seconds in all. A lead or tail of 0 puts the tone right at that edge.
        std::vector<std::int16_t> s(static_cast<std::size_t>(lead * 16000), 0);
        for (int i = 0; i < 16000; ++i)
            s.push_back(static_cast<std::int16_t>(std::clamp(
                level * std::sin(2 * std::numbers::pi * 200.0 * i / 16000), -32768.0, 32767.0)));
        s.resize(s.size() + static_cast<std::size_t>(tail * 16000), 0);
        return s;
    };
    struct Case {
        const char* what;
        std::vector<std::int16_t> samples;
        const char* problem;  // nullptr: none
    };
    // The level of 60000 is cut at the 16-bit limits for roughly 63 percent of the tone. The short
    // case is a quarter of a second with no silence at either end, yet its length is what must be
    // reported.
    const Case cases[] = {
        {"a good recording", recording(8000), nullptr},
        {"too short", std::vector<std::int16_t>(4000, 5000), "too short"},
        {"too quiet", recording(600), "too quiet"},
        {"clipped", recording(60000), "clipped"},
        {"starts in the middle of speech", recording(8000, 0.0), "cut off"},
        {"ends in the middle of speech", recording(8000, 0.5, 0.0), "cut off"},
    };
    for (const auto& c : cases) {
        const auto problem = voice_recording_problem(c.samples);
        // The message after the check is built only when the check fails, so the optional is
        // dereferenced only when it holds a problem. In the other branch a missing problem becomes
        // an empty string, in which nothing is found, and the check fails.
        if (!c.problem)
            EXPECT_FALSE(problem) << c.what << ": " << *problem;
        else
            EXPECT_NE(problem.value_or("").find(c.problem), std::string::npos) << c.what;
    }
}

TEST(TrainingPrompts, EachHasItsOwnFileAndEnoughWords) {
    std::set<std::string> files;
    for (const auto& p : voice_training_prompts()) {
        EXPECT_TRUE(files.insert(p.file).second) << p.file;
        // A name under four characters would wrap the subtraction, and substr would then throw,
        // which also fails the test.
        EXPECT_EQ(p.file.substr(p.file.size() - 4), ".wav");
        // Four spaces make five words when the words are parted by single spaces.
        EXPECT_GE(std::count(p.sentence.begin(), p.sentence.end(), ' '), 4) << p.sentence;
    }
    EXPECT_GE(voice_training_prompts().size(), 25u);
}

// Gives each test a directory of its own, with a random number in its name so that test processes
// running side by side do not meet, and removes it with its contents afterwards.
class MixtureWeightFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("mavu-mixw-" + std::to_string(std::random_device()()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const char* name) const { return (m_dir / name).string(); }
    std::string write(const char* name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned. Binary mode keeps line ends as they are, and an existing
        // file is emptied first.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    fs::path m_dir;
};

// Three different sizes, so that a mix-up of dimensions shows. State 0 gets 0.7, 0.1, 0.1, 0.1 and
// state 1 gets 0, 0.7, 0.1, 0.1. The second adds up to 0.9, so a writer that normalised the
// weights would fail the exact comparison, and the zeros try the logarithmic form.
MixtureWeights small_weights() {
    MixtureWeights w{5, 2, 4, {}};
    w.values.resize(5 * 2 * 4);
    for (std::size_t s = 0; s < 5; ++s)
        for (std::size_t f = 0; f < 2; ++f)
            for (std::size_t d = 0; d < 4; ++d)
                w.at(s, f, d) = d == s % 4 ? 0.7f : (d == 0 ? 0.0f : 0.1f);
    return w;
}

TEST_F(MixtureWeightFiles, BothFormsKeepTheWeightsTheCompactOneToItsStep) {
    const auto w = small_weights();
    write_mixture_weights(path("mixture_weights"), w);
    const auto back = read_mixture_weights(path("mixture_weights"));
    EXPECT_EQ(back.values, w.values);
    write_sendump(path("sendump"), w);
    const auto sizes = sendump_sizes(path("sendump"));
    EXPECT_EQ(sizes.senones * sizes.streams * sizes.densities, 40u);
    // Reading the sizes leaves the weights out; only the dimensions are filled in.
    EXPECT_TRUE(sizes.values.empty());
    const auto compact = read_sendump(path("sendump"));
    ASSERT_EQ(compact.senones, 5u);
    ASSERT_EQ(compact.streams, 2u);
    ASSERT_EQ(compact.densities, 4u);
    // One step of the 8-bit scale is a factor of 1.0001^1024, about 1.108.
    for (std::size_t i = 0; i < w.values.size(); ++i) {
        // A zero has no logarithm and cannot be a divisor, so it is checked apart: 255 steps below
        // one is about 5e-12, under the bound. For the others, rounding to the nearest step errs
        // by at most half a step, 0.051 in the logarithm, and 0.06 leaves a little room.
        if (w.values[i] == 0)
            EXPECT_LT(compact.values[i], 1e-10f);
        else
            EXPECT_NEAR(std::log(compact.values[i] / w.values[i]), 0.0, 0.06) << i;
    }
    // Written again, the compact form is the same bytes.
    write_sendump(path("again"), compact);
    // A weight that already lies on a step must come back to that same step, or each round of
    // reading and writing would shift the weights further.
    std::ifstream a(path("sendump"), std::ios::binary), b(path("again"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));
}

// A profile's files are checked against the general model's by their sizes before the
// decoder, which ends the process on a file it cannot read, is given them.
// What is not a regular file is refused before it is opened: a FIFO would wait for a writer.
TEST_F(MixtureWeightFiles, OnlyARegularFileWithinTheBoundIsRead) {
    EXPECT_EQ(file_bytes(write("small", "abc"), 1u << 20), "abc");
    struct Case {
        std::string path;
        const char* message;
    };
    std::vector<Case> cases = {
        {m_dir.string(), "cannot be opened"},
        {path("missing"), "cannot be opened"},
        {write("large", std::string((1u << 20) + 1, 'x')), "it is larger than 1 MiB"},
    };
#ifndef _WIN32
    // Must end the test on failure: a path that does not exist gives the same message as a FIFO,
    // so the case would pass without having tried one.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    cases.push_back({path("fifo"), "cannot be opened"});
#endif
    for (const auto& c : cases) {
        try {
            file_bytes(c.path, 1u << 20);
            ADD_FAILURE() << c.path;
        } catch (const std::runtime_error& e) {
            // The whole message is compared, path included, not just a part of it.
            EXPECT_EQ(std::string(e.what()), c.path + ": " + c.message);
        }
    }
}

TEST_F(MixtureWeightFiles, SizesAreReadFromTheHeaderAndMustMatchWhatTheFileHolds) {
    write_mixture_weights(path("weights"), small_weights());
    // The three dimensions, then the count of weights stored in the file, which is their product:
    // 5 * 2 * 4 = 40.
    EXPECT_EQ(s3_sizes(path("weights")), (std::vector<std::uint32_t>{5, 2, 4, 40}));
    std::ifstream in(path("weights"), std::ios::binary);
    const std::string whole(std::istreambuf_iterator<char>(in), {});
    // Weights cut off the end, bytes too many, and a header with no sizes after it.
    for (const auto& damaged :
         {whole.substr(0, whole.size() - 8), whole + "extra bytes", std::string("s3\nendhdr\n")}) {
        try {
            s3_sizes(write("damaged", damaged));
            ADD_FAILURE() << damaged.size();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path("damaged")), std::string::npos);
        }
    }
}

TEST_F(MixtureWeightFiles, DamagedFilesAreRefusedWithTheirName) {
    write_mixture_weights(path("good_mixw"), small_weights());
    std::ifstream in(path("good_mixw"), std::ios::binary);
    const std::string good(std::istreambuf_iterator<char>(in), {});
    // The 7 is the length of "endhdr\n". As the edits below use it, the body has its first
    // dimension at 4, the count of weights at 16 and the first weight at 20.
    const auto body = good.find("endhdr\n") + 7;
    std::string nan = good;
    const float not_a_number = std::nanf("");
    std::memcpy(nan.data() + body + 20, &not_a_number, 4);
    std::string huge = good;
    huge.replace(body + 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    std::string miscounted = good;
    // Lowers the stored count from 40 to 1 while the dimensions still multiply to 40.
    miscounted[body + 16] = 1;
    struct Case {
        std::string bytes;
        bool sendump;
        const char* message;
    };
    // A compact file's header of the given lines, then its sizes.
    const auto sendump = [](std::vector<std::string> lines, std::uint32_t densities,
                            std::uint32_t senones) {
        std::string f;
        for (const auto& line : lines) {
            // The length counts the closing zero byte: "feature_count 1" has 15 characters and is
            // announced as 16.
            put32(f, static_cast<std::uint32_t>(line.size() + 1));
            f += line;
            f += '\0';
        }
        // A length of zero ends the header lines. The densities come before the senones, the
        // reverse of their order in MixtureWeights, and no weights follow, so a header with
        // believable sizes ends too early.
        put32(f, 0);
        put32(f, densities);
        put32(f, senones);
        return f;
    };
    // 0x7FFFFFFF senones of 4 densities is more than 32 bits can count, so such sizes must be
    // refused as they stand, not multiplied and trusted.
    const Case cases[] = {
        {"", true, "ends too early"},
        {std::string("\0\x10\0\0", 4), true, "not a sendump"},
        {std::string("\x05\0\0\0abc", 7), true, "ends too early"},
        {sendump({"feature_count 1", "cluster_count 4"}, 4, 5), true, "vector-quantized"},
        {sendump({"feature_count 1"}, 4, 5), true, "ends too early"},
        {sendump({"feature_count 1"}, 0, 5), true, "not a model's"},
        {sendump({"feature_count 1"}, 4, 0x7FFFFFFF), true, "not a model's"},
        {"s2\n", false, "not a s3 file"},
        {"s3\nversion 1.0\n", false, "no end of header"},
        {good.substr(0, good.size() - 3), false, "ends too early"},
        {nan, false, "not a probability"},
        {huge, false, "not a model's"},
        {miscounted, false, "count of weights"},
    };
    // A compact file is refused alike whether its weights are read or only its sizes.
    using Read = std::function<void(const std::string&)>;
    // What the readers return is dropped, since these cases are about the exception alone. The
    // common type lets one loop run all three.
    const Read weights = [](const std::string& f) { read_sendump(f); };
    const Read sizes = [](const std::string& f) { sendump_sizes(f); };
    const Read probabilities = [](const std::string& f) { read_mixture_weights(f); };
    for (const auto& c : cases) {
        const auto file = write("damaged", c.bytes);
        // A compact case goes through both of its readers and the other form through its one. The
        // list holds pointers, so the functions are not copied.
        for (const auto* read :
             c.sendump ? std::vector{&weights, &sizes} : std::vector{&probabilities}) {
            try {
                (*read)(file);
                ADD_FAILURE() << "read: " << c.message;
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                    << c.message << ": " << e.what();
                EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace mavu::platform::listening
