#pragma once
// The speed test and the battery status question.

#include <string>

#include "core/rules.h"

namespace mavu::commands {

/// A rate in bits per second as the replies write it: divided by 1024 twice, shortest decimal
/// with at least one digit after the point ("48.0").
std::string mbps_text(double bits_per_second);

/// Speed test, then battery status.
Run network_status(Mode mode);

}  // namespace mavu::commands
