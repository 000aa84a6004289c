#pragma once
// Test signals for the listening code: stretches of noise at given levels, standing in for
// speech and rooms, and a microphone stream that hands a signal over as a sound server does.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/listening/phrase_capture.h"

namespace mavu::test {

constexpr unsigned k_rate = 16000;

// A stretch of the test signal: noise of the given level (dBFS; below -100 is digital silence).
struct Segment {
    double seconds;
    double dbfs;
};

inline std::vector<std::int16_t> signal(const std::vector<Segment>& segments) {
    std::mt19937 rng(7);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<std::int16_t> out;
    for (const auto& s : segments) {
        const double amplitude = s.dbfs < -100 ? 0.0 : 32768.0 * std::pow(10.0, s.dbfs / 20.0);
        const auto n = static_cast<std::size_t>(s.seconds * k_rate);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(
                static_cast<std::int16_t>(std::clamp(amplitude * gauss(rng), -32767.0, 32767.0)));
    }
    return out;
}

// A microphone stream over a recorded signal, handed over in uneven chunks as a sound server
// does. Past the end of the signal it fails: a capture that reads too far shows.
class RecordedStream final : public platform::listening::FrameSource {
  public:
    explicit RecordedStream(std::vector<std::int16_t> samples) : m_samples(std::move(samples)) {}
    std::span<const std::int16_t> read() override {
        if (m_at >= m_samples.size()) throw std::logic_error("read past the end of the signal");
        m_last = std::min(m_chunk, m_samples.size() - m_at);
        m_chunk = m_chunk * 7 % 911 + 50;
        const std::span<const std::int16_t> chunk(m_samples.data() + m_at, m_last);
        m_at += m_last;
        return chunk;
    }
    std::size_t position() const { return m_at; }
    std::size_t last_chunk() const { return m_last; }

  private:
    std::vector<std::int16_t> m_samples;
    std::size_t m_at = 0;
    std::size_t m_chunk = 137;
    std::size_t m_last = 0;
};

}  // namespace mavu::test
