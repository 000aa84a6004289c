#pragma once

namespace mavu::platform {

/// Master volume of the default speakers, in decibels (about -28 dB silent end, 0 dB full).
class MasterEndpoint {
  public:
    virtual ~MasterEndpoint() = default;
    virtual double level_db() = 0;
    virtual void set_level_db(double db) = 0;
};

}  // namespace mavu::platform
