// Fuzz target: the transcription reply parser on any body. A body gives its transcript or is
// refused with RequestFailed, the kind the listening loop handles; a crash, another exception,
// a hang or a sanitizer report is the failure.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/errors.h"
#include "platform/net/transcription_http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        (void)mavu::platform::net::parse_transcription_reply(body);
    } catch (const mavu::platform::RequestFailed&) {
    }
    return 0;
}
