// pulse_tone_player SECONDS [CHANNELS [reconnect]]: plays a quiet 440 Hz tone on one or more
// channels to the default sink (or PULSE_SINK) for the given seconds, then exits. The audio tests
// use it as "another application" that plays. With "reconnect" it opens its stream again when the
// server goes away, as music players do, until its time is up; without, it ends.

#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "reconnect") != 0)) {
        std::fprintf(stderr, "usage: pulse_tone_player SECONDS [CHANNELS [reconnect]]\n");
        return 2;
    }
    const bool reconnect = argc == 4;
    constexpr unsigned rate = 16000;
    const int channels = argc >= 3 ? std::atoi(argv[2]) : 1;
    if (channels < 1 || channels > 2) {
        std::fprintf(stderr, "pulse_tone_player: 1 or 2 channels\n");
        return 2;
    }
    const pa_sample_spec format{PA_SAMPLE_S16NE, rate, static_cast<std::uint8_t>(channels)};
    int error = 0;
    auto open = [&] {
        return pa_simple_new(nullptr, "Tone player", PA_STREAM_PLAYBACK, nullptr, "Tone", &format,
                             nullptr, nullptr, &error);
    };
    pa_simple* stream = open();
    if (!stream) {
        std::fprintf(stderr, "pulse_tone_player: %s\n", pa_strerror(error));
        return 1;
    }
    const long total = std::lround(std::atof(argv[1]) * rate);
    const long frames = rate / 10;
    std::vector<short> chunk(static_cast<std::size_t>(frames * channels));
    for (long done = 0; done < total; done += frames) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] =
                static_cast<short>(3000 * std::sin(2 * std::numbers::pi * 440 *
                                                   double(done + long(i) / channels) / rate));
        if (pa_simple_write(stream, chunk.data(), chunk.size() * sizeof(short), &error) >= 0)
            continue;
        if (!reconnect) break;
        pa_simple_free(stream);
        // The time away counts as played; a chunk's time between tries.
        while (!(stream = open()) && (done += frames) < total) usleep(100000);
        if (!stream) return 0;
    }
    pa_simple_drain(stream, &error);
    pa_simple_free(stream);
    return 0;
}
