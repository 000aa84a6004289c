// Fuzz target: the unit converter on any request text. Every request gets one line of answer or
// none; a crash, an exception, a hang or a sanitizer report is the failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "unitconv/unitconv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    mavu::unitconv::Hooks hooks;
    // Where the converter would pick at random, the last choice keeps runs repeatable.
    hooks.pick = [](int n) { return n - 1; };
    const auto answer = mavu::unitconv::convert(text, hooks);
    if (answer && (answer->empty() || answer->find('\n') != std::string::npos)) std::abort();
    return 0;
}
