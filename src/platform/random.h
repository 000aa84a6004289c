#pragma once

namespace mavu::platform {

/// Source of every random choice the assistant makes.
class Random {
  public:
    virtual ~Random() = default;
    /// A uniform pick among 0 .. n-1; n must be at least 1.
    virtual int below(int n) = 0;
};

}  // namespace mavu::platform
