#pragma once
// Master volume on the user's 0..100 scale over an endpoint that speaks decibels.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "base/volume_curve.h"
#include "platform/master_endpoint.h"

namespace mavu::winv {

/// "System volume can only be set between 0 to 100, but {} was entered"
inline constexpr const char* ERROR_MESSAGE =
    "System volume can only be set between 0 to 100, but {} was entered";

/// Out-of-range level given to set_volume.
class VolumeError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// The curve between levels and decibels lives with the other shared arithmetic; these are its
// names in the volume module.
using volume_curve::round_half_even;
using volume_curve::scale;
using volume_curve::unscale;
using volume_curve::WarningSink;

enum class Convert { Yes, No };

/// The master volume of one endpoint. Calls are read-then-write with no lock of their own;
/// callers that must not interleave serialise them.
class Volume {
  public:
    explicit Volume(platform::MasterEndpoint& endpoint, WarningSink warn = {})
        : m_endpoint(endpoint), m_warn(std::move(warn)) {}

    /// Throws VolumeError (ERROR_MESSAGE filled with the value) outside 0..100, changing nothing.
    void set_volume(double level);
    /// Current level plus step, limited to 0..100.
    void raise_volume(double step);
    /// Current level minus step, limited to 0..100.
    void lower_volume(double step);
    /// As raise_volume and lower_volume from a level in dB the caller read or set before, so a
    /// change of a moment ago costs no read; return the level set, in dB.
    double raise_volume_from(double db, double step);
    double lower_volume_from(double db, double step);
    /// The current level (or, with Convert::No, the dB level), rounded half to even. A reading
    /// the curve turns into no number (NaN, and a muted endpoint's -inf dB) reads 0, the silent
    /// end; one the curve takes past the range of 64 bits reads the largest such integer, so a
    /// raise or a lower from it sets the top of the scale (see volume_curve::round_half_even).
    std::int64_t get_volume(Convert convert = Convert::Yes);

  private:
    double set_clamped(double level);
    std::int64_t level_of(double db);

    platform::MasterEndpoint& m_endpoint;
    WarningSink m_warn;
};

}  // namespace mavu::winv
