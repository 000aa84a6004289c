// make_alarm_sounds DIR: writes the alarm sounds that ship with Mavu into DIR as 16-bit mono
// WAV files. The shipped copies live in resources/sounds/ (`ninja alarm_sounds` rewrites them).

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "alarm_sounds.h"

namespace {

struct CloseSound {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

bool write_wav(const std::filesystem::path& path, const mavu::tools::AlarmSound& sound) {
    SF_INFO info{};
    info.samplerate = mavu::tools::k_alarm_rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::unique_ptr<SNDFILE, CloseSound> file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) return false;
    const auto count = static_cast<sf_count_t>(sound.samples.size());
    return sf_write_short(file.get(), sound.samples.data(), count) == count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_alarm_sounds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    for (const auto& sound : mavu::tools::make_alarm_sounds()) {
        if (!write_wav(dir / sound.file, sound)) {
            std::fprintf(stderr, "make_alarm_sounds: cannot write %s\n",
                         (dir / sound.file).c_str());
            return 1;
        }
        std::printf("%s\n", (dir / sound.file).c_str());
    }
    return 0;
}
