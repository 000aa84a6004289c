// WAV playback with PlaySoundW: the format read from the file, the reasons a sound cannot be
// played, and, where wine has a sound output (a private PulseAudio server), generated sounds
// played to their end one after another.

#include "platform/win/sound_player_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/win/utf16.h"
#include "win_test_support.h"

namespace mavu::platform::win {
namespace {

using test::ScratchFolder;

// WAV files are built in memory here, byte by byte: le writes little-endian numbers, chunk and
// fmt_body use it for the parts, riff wraps them, and tone puts a whole playable file together.
// The format tests hand such bytes straight to read_wav_format. The player tests write bytes to a
// scratch folder first and go through WinSoundPlayer, with error_of turning a refusal into text
// that can be compared.
std::string le(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// The size field counts the body alone, while the padding byte keeps the next chunk on an even
// offset. The body "abc" gives a size of 3 but takes 4 bytes.
std::string chunk(const std::string& id, const std::string& body) {
    std::string out = id + le(static_cast<std::uint32_t>(body.size()), 4) + body;
    if (body.size() % 2) out += '\0';
    return out;
}

std::string fmt_body(unsigned tag, unsigned channels, unsigned rate, unsigned bits) {
    // Bytes per sample frame, from which the byte rate follows: 2 channels of 16 bits make 4, and
    // at 44100 frames a second 176400 bytes.
    const unsigned align = channels * bits / 8;
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) +
           le(bits, 2);
}

std::string riff(const std::string& chunks) {
    // The RIFF size leaves out its own 8 bytes of header but includes the 4 of "WAVE", so a file
    // without chunks says 4.
    return "RIFF" + le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

// A 16-bit mono tone of the given length.
std::string tone(double seconds, unsigned rate = 22050) {
    std::string samples;
    // The fraction is dropped: 0.01 seconds at 22050 gives 220 samples, or 440 bytes of data.
    const auto count = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < count; ++i) {
        const double v = 8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate);
        // Goes through the signed type first, because converting a negative double straight to an
        // unsigned type is undefined. The peak of 8000 fits in 16 bits.
        samples += le(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
    }
    return riff(chunk("fmt ", fmt_body(1, 1, rate, 16)) + chunk("data", samples));
}

TEST(WavFormat, TheFormatChunkIsFoundAfterOtherChunks) {
    struct Case {
        const char* what;
        std::string bytes;
        WavFormat format;
    };
    // The "junk" case has a body of 3 bytes. A reader that skipped only those would take the
    // padding byte as the start of the next chunk's name and miss the format.
    const Case cases[] = {
        {"plain", tone(0.01), {1, 1, 22050, 16}},
        {"a LIST chunk first",
         riff(chunk("LIST", "INFOISFT" + le(5, 4) + "mavu\0") +
              chunk("fmt ", fmt_body(1, 2, 44100, 16)) + chunk("data", "")),
         {1, 2, 44100, 16}},
        {"an odd chunk padded",
         riff(chunk("junk", "abc") + chunk("fmt ", fmt_body(3, 1, 48000, 32)) + chunk("data", "")),
         {3, 1, 48000, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = read_wav_format(c.bytes);
        EXPECT_EQ(got.format_tag, c.format.format_tag);
        EXPECT_EQ(got.channels, c.format.channels);
        EXPECT_EQ(got.samples_per_second, c.format.samples_per_second);
        EXPECT_EQ(got.bits_per_sample, c.format.bits_per_sample);
    }
}

TEST(WavFormat, WhatIsNotAWavFileSaysWhy) {
    struct Case {
        std::string bytes;
        const char* reason;
    };
    // A format chunk that comes after the data does not count. The last two cases are short in
    // different ways: one promises 16 bytes and the file ends before them, the other gives its
    // true size, which is too small.
    const Case cases[] = {
        {"", "no RIFF WAVE header"},
        {"ID3\x03 an mp3 file ......", "no RIFF WAVE header"},
        {"RIFF" + le(4, 4) + "AVI ", "no RIFF WAVE header"},
        {riff(chunk("data", "xxxx") + chunk("fmt ", fmt_body(1, 1, 8000, 8))),
         "no format chunk before its data"},
        {riff(""), "no format chunk before its data"},
        {riff("fmt " + le(16, 4) + "\x01\x00\x01\x00"), "format chunk is cut short"},
        {riff(chunk("fmt ", "\x01\x00\x01\x00")), "format chunk is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            read_wav_format(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// Returns an empty string when the sound played, so a comparison with an expected message then
// fails.
std::string error_of(const std::string& file) {
    try {
        WinSoundPlayer().play(file);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST(SoundPlayerWin, AMissingOrBrokenFileThrowsWithTheReason) {
    ScratchFolder folder(L"sound");
    const std::string missing = utf8_of(folder / L"Alarm11.wav");
    const std::string broken = utf8_of(folder / L"broken.wav");
    test::write_file(folder / L"broken.wav", "ID3 not a wav at all");
    const std::string absent_error = error_of(missing);
    EXPECT_NE(absent_error.find("cannot play " + missing + ": "), std::string::npos)
        << absent_error;
    EXPECT_NE(absent_error.find("(0x2)"), std::string::npos) << absent_error;  // not found
    // Compared whole, since no system text is part of it; for the missing file only the start and
    // the code are checked.
    EXPECT_EQ(error_of(broken), "cannot play " + broken + ": not a WAV file (no RIFF WAVE header)");
    // The path as the program writes it, with "/".
    std::string slashed = missing;
    for (auto& c : slashed)
        if (c == '\\') c = '/';
    EXPECT_NE(error_of(slashed).find("(0x2)"), std::string::npos);
}

// With a sound output each sound plays to its end, and two at once take turns; without one, a
// good file is refused with that reason.
TEST(SoundPlayerWin, AGeneratedSoundPlaysToItsEnd) {
    ScratchFolder folder(L"sound-play");
    const std::wstring file = folder / L"beep é.wav";
    test::write_file(file, tone(0.6));
    const std::string name = utf8_of(file);
    if (waveOutGetNumDevs() == 0) {
        EXPECT_EQ(error_of(name),
                  "cannot play " + name + ": this computer has no sound output device");
        GTEST_SKIP() << "no sound output here: only the refusal was checked";
    }
    WinSoundPlayer player;
    const auto start = std::chrono::steady_clock::now();
    player.play(name);
    const auto one = std::chrono::steady_clock::now() - start;
    // The tone lasts 600 ms. A shorter time would mean that play returned before the sound had
    // ended.
    EXPECT_GE(one, std::chrono::milliseconds(500));
    EXPECT_LT(one, std::chrono::milliseconds(3000));
    // A second player object on another thread: taking turns has to work between players, not just
    // within one.
    std::thread other([&] { WinSoundPlayer().play(name); });
    player.play(name);
    other.join();
    // Two more tones in turn need about 1200 ms after the first; played together they would need
    // about 600 and fall short of this bound.
    EXPECT_GE(std::chrono::steady_clock::now() - start, one + std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace mavu::platform::win
