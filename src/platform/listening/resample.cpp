/*
 * Computes each output sample as a weighted sum of up to 48 input samples around its position in
 * the input; equal rates return a plain copy.
 */
#include "platform/listening/resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mavu::platform::listening {

std::vector<std::int16_t> resample(const std::vector<std::int16_t>& in, unsigned from,
                                   unsigned to) {
    if (from == to) return in;
    const double ratio = static_cast<double>(to) / from;
    const double cutoff = std::min(1.0, ratio) * 0.95;  // below the lower Nyquist frequency
    constexpr int k_half = 24;                          // taps on each side
    // The length is rounded down: 100 samples from 48000 to 16000 Hz give 33.
    const auto out_len = static_cast<std::size_t>(static_cast<double>(in.size()) * ratio);
    std::vector<std::int16_t> out(out_len);
    for (std::size_t i = 0; i < out_len; ++i) {
        const double centre = static_cast<double>(i) / ratio;
        // For a centre of 10.5 the taps run from -13 to 34, 24 on each side.
        const auto first = static_cast<long>(std::floor(centre)) - k_half + 1;
        double sum = 0.0;
        for (long j = first; j < first + 2 * k_half; ++j) {
            // Positions outside the input count as silence, so the edges fade slightly.
            if (j < 0 || j >= static_cast<long>(in.size())) continue;
            const double x = centre - static_cast<double>(j);
            const double sinc = x == 0.0 ? 1.0
                                         : std::sin(std::numbers::pi * cutoff * x) /
                                               (std::numbers::pi * cutoff * x);
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / k_half);
            // Multiplying by cutoff keeps the gain near 1, as a lower cutoff widens the sinc.
            sum += in[static_cast<std::size_t>(j)] * sinc * window * cutoff;
        }
        out[i] = static_cast<std::int16_t>(std::clamp(sum, -32768.0, 32767.0));
    }
    return out;
}

}  // namespace mavu::platform::listening
