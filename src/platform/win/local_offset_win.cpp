#include "platform/local_offset.h"

namespace mavu::platform {

std::chrono::seconds local_utc_offset(std::time_t instant) {
    // The C runtime's tm has no offset field: the local fields read back as if they were UTC
    // differ from the instant by the offset in force then.
    std::tm local{};
    if (localtime_s(&local, &instant) != 0) return std::chrono::seconds(0);
    const std::time_t as_utc = _mkgmtime(&local);
    if (as_utc == static_cast<std::time_t>(-1)) return std::chrono::seconds(0);
    return std::chrono::seconds(as_utc - instant);
}

}  // namespace mavu::platform
