#include "platform/local_offset.h"

namespace mavu::platform {

std::chrono::seconds local_utc_offset(std::time_t instant) {
    std::tm local{};
    localtime_r(&instant, &local);
    // tm_gmtoff is the offset in force at that instant.
    return std::chrono::seconds(local.tm_gmtoff);
}

}  // namespace mavu::platform
