/*
 * Plays a WAV file to its end on the calling thread, after checks that exist to give a failure a
 * useful reason. The start of the file is read and its chunks are walked to the format fields; for
 * plain PCM these are put to the output device as a question. Only then does the call wait for its
 * turn and hand the path to PlaySoundW, which reads the file again itself.
 */
#include "platform/win/sound_player_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/win/utf16.h"
#include "platform/win/win_error.h"
#include "platform/win/win_paths.h"

namespace mavu::platform::win {
namespace {

// Enough of the file to hold the RIFF header and the chunks before "data" in every common
// writer's layout (LIST and fact chunks included).
constexpr DWORD k_header_bytes = 4096;

// Builds the value from the last byte down: 80 3E 00 00 gives 0x3E80, which is 16000. The cast
// stops a byte such as 80 from being sign-extended over the higher bits. The caller must have
// checked that the bytes are there.
std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string file_start(const std::wstring& path, const std::string& name) {
    const HANDLE file = CreateFileW(extended_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw_last_error("cannot play " + name);
    std::string bytes(k_header_bytes, '\0');
    DWORD got = 0;
    const BOOL read = ReadFile(file, bytes.data(), k_header_bytes, &got, nullptr);
    // Taken before CloseHandle, which may overwrite it; it means something only when the read
    // failed.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!read) throw os_error("cannot play " + name, error);
    // A file shorter than the buffer keeps only its real bytes, so the parser's size checks do not
    // count the zero filling.
    bytes.resize(got);
    return bytes;
}

std::string wave_out_error(MMRESULT result) {
    wchar_t text[MAXERRORLENGTH] = {};
    waveOutGetErrorTextW(result, text, MAXERRORLENGTH);
    std::string message = utf8_of(text);
    return message.empty() ? "error " + std::to_string(result) : message;
}

}  // namespace

// Walks the chunks from offset 12, each with a four-byte name and a four-byte size before its
// content. With "fmt " first, its fields start at 20: tag at 20, channels at 22, sample rate at 24
// and bits per sample at 34.
WavFormat read_wav_format(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("not a WAV file (no RIFF WAVE header)");
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = little_endian(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0) {
            // Both the declared size and the bytes at hand must cover the 16 bytes read below; for
            // a chunk at 12 that takes 36 bytes.
            if (size < 16 || at + 8 + 16 > bytes.size())
                throw std::runtime_error("not a WAV file (its format chunk is cut short)");
            const std::size_t f = at + 8;
            return {little_endian(bytes, f, 2), little_endian(bytes, f + 2, 2),
                    little_endian(bytes, f + 4, 4), little_endian(bytes, f + 14, 2)};
        }
        if (bytes.compare(at, 4, "data") == 0) break;
        at += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    throw std::runtime_error("not a WAV file (no format chunk before its data)");
}

void WinSoundPlayer::play(const std::string& file) {
    const std::wstring path = full_path(file);
    const WavFormat format = [&] {
        try {
            return read_wav_format(file_start(path, file));
        } catch (const OsError&) {
            // The errors of file_start already name the file, so they pass unchanged; the parser's
            // bare reasons get the name below.
            throw;
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("cannot play " + file + ": " + e.what());
        }
    }();
    if (waveOutGetNumDevs() == 0)
        throw OsError("cannot play " + file + ": this computer has no sound output device");
    // Ask the output whether it takes the format, for a reason PlaySoundW would not give.
    if (format.format_tag == WAVE_FORMAT_PCM) {
        // Other format tags skip this question and are left to PlaySoundW.
        WAVEFORMATEX query{};
        query.wFormatTag = WAVE_FORMAT_PCM;
        query.nChannels = static_cast<WORD>(format.channels);
        query.nSamplesPerSec = static_cast<DWORD>(format.samples_per_second);
        query.wBitsPerSample = static_cast<WORD>(format.bits_per_sample);
        // Two channels of 16 bits make 4 bytes a frame, and at 44100 frames a second 176400 bytes
        // a second.
        query.nBlockAlign = static_cast<WORD>(query.nChannels * query.wBitsPerSample / 8);
        query.nAvgBytesPerSec = query.nSamplesPerSec * query.nBlockAlign;
        // The query flag opens no device, so there is no handle to receive or close.
        const MMRESULT result = waveOutOpen(nullptr, WAVE_MAPPER, &query, 0, 0, WAVE_FORMAT_QUERY);
        if (result != MMSYSERR_NOERROR)
            throw OsError("cannot play " + file + ": " + wave_out_error(result));
    }
    // One sound at a time in the whole process, whichever player asks.
    static std::mutex turn;
    const std::lock_guard taking_turns(turn);
    // SND_SYNC holds the call, and with it the lock, until the sound ends; otherwise the next
    // sound could cut this one off. SND_NODEFAULT keeps the system's default sound from playing
    // instead.
    if (!PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT))
        throw OsError("cannot play " + file + ": PlaySoundW failed");
}

}  // namespace mavu::platform::win
