#pragma once
// The local clock's distance from UTC, from the C library's time-zone rules. Each system's
// backend folder implements it: the C library's fields for it differ between systems.

#include <chrono>
#include <ctime>

namespace mavu::platform {

/// How far local time is ahead of UTC at that instant, daylight saving included.
std::chrono::seconds local_utc_offset(std::time_t instant);

}  // namespace mavu::platform
