// Fuzz target: the IP-geolocation reply parser on any body. A body is read into a record of the
// known fields or refused with std::runtime_error; a crash, another exception, a hang or a
// sanitizer report is the failure.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "outside_text_checks.h"
#include "platform/net/geolocation_http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::string_view_literals;
    constexpr std::array k_fields = {"ip"sv,      "hostname"sv, "city"sv, "state"sv,
                                     "country"sv, "postal"sv,   "lat"sv,  "lng"sv};
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        for (const auto& [name, value] : mavu::platform::net::parse_geolocation_reply(body)) {
            bool known = false;
            for (const auto field : k_fields) known = known || name == field;
            mavu::fuzz::require(known);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
