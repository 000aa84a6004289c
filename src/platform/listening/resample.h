#pragma once
// Audio at one sample rate made into another: recordings and synthesized speech come at their
// own rates; the decoder and its training take 16 kHz.

#include <cstdint>
#include <vector>

namespace mavu::platform::listening {

/// Resamples by a windowed-sinc low-pass filter (cut below the lower Nyquist frequency).
std::vector<std::int16_t> resample(const std::vector<std::int16_t>& in, unsigned from, unsigned to);

}  // namespace mavu::platform::listening
